// tests/support/other_user.h: running part of a test as a user without the privileges of root.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vexa::test {

/// Runs |body| as a user without privileges and answers its result. When this process is not root, |body|
/// runs here. As root (who may write any file and into any folder) it runs in a child process that becomes
/// the user nobody: the files and folders of |paths| (folders with all they hold) are given to that user
/// while the child runs (and back to root afterwards, with what the child made there), and the folders
/// above them are made passable for it. False when the child could not be started or did not end normally.
/// |body| must not rely on test assertions: a failure in the child is seen only through the result and what
/// it leaves on disk.
[[nodiscard]] bool RunAsUnprivilegedUser(const std::function<bool()>& body, const std::vector<std::string>& paths);

}  // namespace vexa::test

namespace vexa::test {

/// Whether RunAsUnprivilegedUser can run a body without the privileges of root here: always when this process
/// is not root; as root, when a child process may become the user nobody (a container may forbid it).
[[nodiscard]] bool UnprivilegedUserAvailable();

}  // namespace vexa::test
