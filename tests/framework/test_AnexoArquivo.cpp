// Opening an attachment's content: the base name inside the session's private folder, never over
// another file, and a program handed to the desktop only when the user says so.
#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/core/Exception.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers every question with `sim` and keeps the questions asked.
class PerguntadorTeste : public xelpa::PerguntadorSemTela {
public:
    // A refusal is the default, so a test that expects a program to open has to set this to true
    // first.
    bool sim = false;
    QStringList perguntas;
    bool Pergunta(const QString& texto, ui::MsgDlgType) override {
        perguntas << texto;
        return sim;
    }
};

// A file that cannot be opened reads as an empty array, just like an empty file, so compare only
// with content that is not empty.
QByteArray conteudoDe(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The recorder around one attachment object. The lambda captures this and the attachment is built
// from perguntador, so those members are declared first and an Abertura must stay where it was
// created.
struct Abertura {
    PerguntadorTeste perguntador;
    QStringList abertos;
    xelpa::AnexoArquivo anexo{perguntador, [this](const QString& caminho) {
                                  abertos << caminho;
                                  return true;
                              }};
};

TEST(AnexoArquivoTest, TheStoredNameIsReducedToItsBaseName) {
    // Both separators count on every platform, also mixed: in /tmp/a/b\c.txt the last one is the
    // backslash, which leaves c.txt. A name with nothing after its last separator, a bare .. and
    // an empty name fall back to anexo.
    const struct {
        const char* nome;
        const char* base;
    } casos[] = {
        {"boleto.pdf", "boleto.pdf"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\Windows\\evil.pdf", "evil.pdf"},
        {"C:\\Users\\ana\\Contrato 2026.docx", "Contrato 2026.docx"},
        {"/tmp/a/b\\c.txt", "c.txt"},
        {"pasta/", "anexo"},
        {"..", "anexo"},
        {"", "anexo"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(xelpa::AnexoArquivo::NomeBase(QString::fromUtf8(c.nome)), QString::fromUtf8(c.base))
            << c.nome;
}

TEST(AnexoArquivoTest, AFileOpensInsideThePrivateFolderAndNeverOverAnother) {
    Abertura a;
    // Both stored names reduce to recibo.pdf, which forces the second call to look for a free
    // name. The exact names expected below need a folder that holds no recibo.pdf yet.
    const QString primeiro = a.anexo.AbreConteudo(QStringLiteral("../../recibo.pdf"), "%PDF-1 um");
    const QString segundo = a.anexo.AbreConteudo(QStringLiteral("..\\recibo.pdf"), "%PDF-1 dois");
    const QString pasta = xelpa::AnexoArquivo::PastaPrivada();
    // The returned path is the very one handed to the opener.
    ASSERT_EQ(a.abertos, (QStringList{primeiro, segundo}));
    EXPECT_EQ(QFileInfo(primeiro).absolutePath(), QFileInfo(pasta).absoluteFilePath());
    EXPECT_EQ(QFileInfo(segundo).absolutePath(), QFileInfo(pasta).absoluteFilePath());
    EXPECT_EQ(QFileInfo(primeiro).fileName(), QStringLiteral("recibo.pdf"));
    // The counter starts at 2 and goes before the extension, so the file keeps its type.
    EXPECT_EQ(QFileInfo(segundo).fileName(), QStringLiteral("recibo (2).pdf"));
    EXPECT_EQ(conteudoDe(primeiro), QByteArray("%PDF-1 um")) << "the first copy is not overwritten";
    EXPECT_EQ(conteudoDe(segundo), QByteArray("%PDF-1 dois"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &st), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(a.perguntador.perguntas.isEmpty());

    // A link planted under the next name is not followed: the copy takes another name.
    const QString alvo = QDir::tempPath() + QStringLiteral("/xelpa-anexo-alvo-%1").arg(::getpid());
    // With its target gone the link dangles, and QFileInfo::exists reports such a name as free.
    // Number 3 therefore has to be found taken in another way, which makes the next copy number 4.
    QFile::remove(alvo);
    ASSERT_TRUE(QFile::link(alvo, pasta + QStringLiteral("/recibo (3).pdf")));
    const QString terceiro = a.anexo.AbreConteudo(QStringLiteral("recibo.pdf"), "tres");
    EXPECT_EQ(QFileInfo(terceiro).fileName(), QStringLiteral("recibo (4).pdf"));
    // Writing through the link would have created the target.
    EXPECT_FALSE(QFileInfo::exists(alvo));
}

TEST(AnexoArquivoTest, AProgramIsOpenedOnlyWhenTheUserSaysSo) {
    // Either the name or the content marks a program: atualiza.sh is caught by its extension,
    // while leia-me.txt and foto.jpg are caught by their first bytes. The ELF literal is split
    // because E is a hex digit and would otherwise join the \x7f escape.
    const struct {
        const char* nome;
        QByteArray conteudo;
        bool programa;
    } casos[] = {
        {"nota.pdf", "%PDF", false},
        {"planilha.xlsx", "PK", false},
        {"setup.EXE", "MZ", true},
        {"atualiza.sh", "echo", true},
        {"leia-me.txt", "#!/bin/sh\nrm -rf ~", true},
        {"foto.jpg",
         "\x7f"
         "ELF",
         true},
        {"atalho.desktop", "[Desktop Entry]", true},
    };
    for (const auto& c : casos) {
        // A fresh recorder for each case starts the counts at zero, and its answer is no. A
        // refused program gives an empty path, one question and no opening.
        Abertura nao;
        EXPECT_EQ(nao.anexo.AbreConteudo(QLatin1String(c.nome), c.conteudo).isEmpty(), c.programa) << c.nome;
        EXPECT_EQ(nao.perguntador.perguntas.size(), c.programa ? 1 : 0) << c.nome;
        EXPECT_EQ(nao.abertos.size(), c.programa ? 0 : 1) << c.nome;
    }
    Abertura sim;
    sim.perguntador.sim = true;
    EXPECT_FALSE(sim.anexo.AbreConteudo(QStringLiteral("setup.exe"), "MZ").isEmpty());
    EXPECT_EQ(sim.abertos.size(), 1);
}

TEST(AnexoArquivoTest, ADesktopThatDoesNotOpenTheFileIsAnError) {
    PerguntadorTeste perguntador;
    // An opener that returns false stands for a desktop that could not open the file; the call
    // must raise instead of returning a path.
    xelpa::AnexoArquivo anexo(perguntador, [](const QString&) { return false; });
    EXPECT_THROW(anexo.AbreConteudo(QStringLiteral("a.pdf"), "x"), core::Exception);
    EXPECT_THROW(xelpa::AnexoArquivo::LeArquivo(QStringLiteral("/nao/existe/arquivo.pdf")), core::Exception);
}

} // namespace
