#pragma once
// Files that tests write for people to look at (page images, PDF files): under the build's
// test-output folder, one folder per test program.

#include <QString>

namespace testsupport {

// The path of a file in test-output/<folder>, the folder created when missing.
QString TestOutputPath(const QString& folder, const QString& name);

} // namespace testsupport
