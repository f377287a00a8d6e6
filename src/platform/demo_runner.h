#pragma once
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/command_options.h"

namespace dg {

class Scene;

// What every demo program takes on its command line:
//   --script FILE  --frames N  --size WxH  --headless  --fixed-dt SECONDS
struct DemoArguments {
    std::string script, frames, size, fixedDt;
    bool headless = false;

    void AddTo(CommandOptions& options);
    // The lines of a usage text that describe them.
    static const char* Help();
};

// Opens the window (or the headless backend), builds the scene with `build`
// and runs it as `args` say. Returns the exit code: 2 for a bad argument or
// script (reported through `options`), 1 when the window cannot open.
int RunDemo(const CommandOptions& options, const DemoArguments& args, BackendConfig config,
            const std::function<void(Scene&)>& build);

}  // namespace dg
