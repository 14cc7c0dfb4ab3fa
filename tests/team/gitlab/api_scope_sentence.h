#pragma once
// The sentence a GitLab command answers when the token it has lacks the api
// scope, as the tests of this folder expect it word for word.
#include <string>

namespace zelt::testing {

inline const std::string kApiScope =
    "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on GitLab\" link "
    "makes one with it ticked.";

}  // namespace zelt::testing
