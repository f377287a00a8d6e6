#pragma once
#include <typeinfo>
#include <utility>
#include <vector>

namespace dg {

// What `test` says of `object`, worked out once per class of object on
// each thread: the answer must follow from the class alone (a cast). A
// snapshot asks such things of every behaviour of a world, and those are
// of a few dozen classes. Each call site's lambda is a type of its own, so
// each keeps its own answers.
template <class T, class Test>
bool PerClass(const T& object, Test test) {
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(object);
    for (const auto& [t, answer] : known)
        if (t == type) return answer;
    const bool answer = test(object);
    known.emplace_back(type, answer);
    return answer;
}

}  // namespace dg
