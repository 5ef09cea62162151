#pragma once
// The work folder, "Temp" beside the executable, which holds the code file "Code.tmp".
// An installed program cannot write beside its executable; it then works in a per-user data
// folder instead, so binary output still works.

#include <QString>

namespace bitloom {

// Pure choice of the folder, for a given executable folder and per-user data folder.
QString chooseWorkFolder(const QString& executableDir, const QString& userDataDir);

// The work folder of this program (needs a QCoreApplication).
QString workFolderPath();
// The code file inside the work folder.
QString codeFilePath();
// Makes the work folder if it is missing; a failure is not reported here, the first write
// of the code file reports it.
void ensureWorkFolder();

} // namespace bitloom
