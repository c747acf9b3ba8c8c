#pragma once
// Files, folders and processes of the workstation: opening and printing a file with its
// associated program, running a program and waiting for it, the special folders, file names
// cleaned of the characters a file name cannot hold, and the merge of several PDF documents
// into one before they are shown or printed.
//
// The PDF merge is built in (libqpdf), so nothing has to be installed or registered for it:
// DllCarregavel answers true for the merge component's files and InstalaComponentesPdf has
// nothing to do.

#include <QString>
#include <QStringList>

// Folder numbers understood by PastaEspecial.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;

// Merges the PDF files of `files`, in list order, into one file named `outputName` in the
// user's temporary folder (replacing an older file of that name) and returns its full path in
// `outputPath`. Characters a file name cannot hold are replaced as by NomeArquivoValido, so
// the file always lands in the temporary folder. Raises core::Exception when the list is empty,
// a file cannot be read as PDF, or the result cannot be written; `outputPath` is then left
// unchanged and no partial file is left behind.
void UneArquivosPdf(const QStringList& files, const QString& outputName, QString& outputPath);

// When the file exists, asks the desktop to open it with its associated program and returns
// true (the desktop's own answer is not examined); otherwise false and nothing happens.
bool AbreArquivo(const QString& fileName);

// When the file exists, sends it to the default printer and returns true (the printing itself
// is not waited for); otherwise false.
bool ImprimeArquivo(const QString& fileName);

// Runs the program with its parameters and waits for it to end while the application keeps
// processing its events; true when it could be started. There is no elevation on this
// platform: the program runs with the user's own rights. `parameters` is split into arguments
// as a command line is (blanks separate, double quotes group) but never goes through a shell.
bool ExecutaComoAdministrador(const QString& program, const QString& parameters);

// The special folder with that CSIDL number; empty text for a number without a counterpart here.
void PastaEspecial(int csidl, QString& path);

// The data folder shared by every user of the machine (PastaEspecial(CSIDL_COMMON_APPDATA)).
void PastaDadosComuns(QString& path);

// Whether the shared library loads; it is unloaded again at once. The PDF merge component's
// files ("PDFSplitMerge.DLL", "pdfkit.dll") always answer true: the merge is built in.
bool DllCarregavel(const QString& fileName);

// Kept for its callers: the PDF merge is built in, so there is nothing to copy or register.
void InstalaComponentesPdf(bool showMessage);

// The text with each of  " * / : < > ? \ |  replaced by "-"; every other character stays.
void NomeArquivoValido(const QString& text, QString& result);
QString NomeArquivoValido(const QString& text);
