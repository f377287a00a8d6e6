#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_text.h"

namespace dg::test {

// A broken source, the line its error must name, and words the message must contain.
struct SourceErrorCase {
    const char* text;
    int line;
    const char* words;
};

template <class Parse>
void ExpectSourceErrors(const std::vector<SourceErrorCase>& cases, Parse parse) {
    for (const auto& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const asset_text::SourceError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

}  // namespace dg::test
