/*
 * Takes attachments kept in database rows to the user's desktop, and writes file contents back to
 * those rows. To open one, the name and bytes are read from the table chosen by the caller, the
 * user is asked first if the content looks like a program, and a new copy is written to a private
 * temporary folder and handed to the opener. That folder is shared by the whole process and made
 * again if it no longer passes its check. Other functions list an invoice's attachments and test a
 * row before it is saved.
 */
#include "framework/AnexoArquivo.h"

#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xelpa {

namespace {

// The invoice's own attachments (TIPO "N") and those of its payables (TIPO "T"): the payables of
// the invoice when it has no instalment rows and they pay no cattle settlement, those of its
// instalment rows, and those paying a cattle settlement that includes it.
const char* const kSqlAnexosNotaEntrada =
    R"SQL(SELECT 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,
       A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO
  FROM XELPA_MAT.NOTA_ENTRADA_ANEXOS A
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, NULL, NULL, TA.ID_TITULO_PAGAR_ANEXOS
  FROM XELPA_FIN.TITULO_PAGAR_ANEXOS TA
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR
 WHERE (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
        AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
        AND NOT EXISTS (SELECT 1 FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                         WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT VN.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                                      WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT AF.SEQUENCIAL_TITULO_PAGAR
                                       FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                                       JOIN XELPA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = AF.ID_ACERTO
                                      WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
 ORDER BY 1, 7)SQL";

// The two statements for one attachment table. Both find the row by :ID, and the writing one also
// takes :ARQUIVO, so a new table must keep these parameter names and the columns NOME_ARQUIVO and
// ARQUIVO.
struct Tabela {
    const char* leitura;
    const char* gravacao;
};

Tabela sqlDa(TabelaAnexo tabela) {
    switch (tabela) {
    case TabelaAnexo::NotaEntrada:
        return {"SELECT NOME_ARQUIVO, ARQUIVO FROM XELPA_MAT.NOTA_ENTRADA_ANEXOS "
                "WHERE ID_NOTA_ENTRADA_ANEXOS = CAST(:ID AS numeric)",
                "UPDATE XELPA_MAT.NOTA_ENTRADA_ANEXOS SET ARQUIVO = :ARQUIVO "
                "WHERE ID_NOTA_ENTRADA_ANEXOS = CAST(:ID AS numeric)"};
    case TabelaAnexo::TituloPagar:
        break;
    }
    return {"SELECT NOME_ARQUIVO, ARQUIVO FROM XELPA_FIN.TITULO_PAGAR_ANEXOS "
            "WHERE ID_TITULO_PAGAR_ANEXOS = CAST(:ID AS numeric)",
            "UPDATE XELPA_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = :ARQUIVO "
            "WHERE ID_TITULO_PAGAR_ANEXOS = CAST(:ID AS numeric)"};
}

// The folder is ours alone: a real directory (not a link), owned by this user, closed to others.
bool pastaSegura(const QByteArray& caminho) {
    struct stat st {};
    // lstat looks at the path itself, so a link put in the folder's place fails the directory
    // test. The mask 077 covers the group's and others' rights: mode 0700 passes, while 0750
    // leaves 050 and fails.
    return ::lstat(caminho.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Returned by reference so that PastaPrivada can store the path in it. It starts empty and lives
// until the process ends, whichever object asks.
QString& pastaDaSessao() {
    static QString pasta;
    return pasta;
}

// "nome.pdf", "nome (2).pdf", "nome (3).pdf", ...
QString nomeDaVez(const QString& base, int vez) {
    if (vez == 1)
        return base;
    // The number goes before the last dot, so the extension still selects the program: "a.tar.gz"
    // becomes "a.tar (2).gz". A dot in first place is no extension, so ".perfil" becomes ".perfil
    // (2)", and a name without a dot gets the number at its end.
    const int ponto = base.lastIndexOf(QLatin1Char('.'));
    const QString marca = QStringLiteral(" (%1)").arg(vez);
    return ponto > 0 ? base.left(ponto) + marca + base.mid(ponto) : base + marca;
}

} // namespace

// An empty opener means the desktop's own; passing another one lets a caller receive the path
// without starting a program.
AnexoArquivo::AnexoArquivo(Perguntador& perguntador, Abridor abridor)
    : m_perguntador(perguntador)
    , m_abridor(abridor ? std::move(abridor) : Abridor(&os::OpenWithDesktop)) {}

// Loads the whole file into memory. An empty file gives an empty array, while one that cannot be
// opened raises.
QByteArray AnexoArquivo::LeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(caminho), f.errorString()));
    return f.readAll();
}

// Gives the message for the first thing missing, the file name before the description, or a null
// string when the row may be saved. Blanks alone count as missing.
QString AnexoArquivo::RecusaGravacao(const db::DataSet& linha) {
    if (linha.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString().trimmed().isEmpty())
        return QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.");
    if (linha.FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed().isEmpty())
        return QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.");
    return {};
}

// The query needs SEQUENCIAL_NOTA_ENTRADA bound. ID_ANEXO holds keys of two tables, so it
// identifies an attachment only together with TIPO. The order puts the invoice's own rows ("N")
// before those of payables ("T"), then follows ID_ANEXO.
QString AnexoArquivo::SqlAnexosNotaEntrada() {
    return QString::fromUtf8(kSqlAnexosNotaEntrada);
}

// Reduces a stored name to one that stays inside the folder it is joined to. Both kinds of slash
// count, since the name may come from another system: "C:\docs\nota.pdf" gives "nota.pdf", and
// "docs/" gives "anexo".
QString AnexoArquivo::NomeBase(const QString& nome) {
    QString base = nome;
    const int barra = int(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))));
    if (barra >= 0)
        base = base.mid(barra + 1);
    base = base.trimmed();
    // A zero character would cut the path short when it reaches the system call. The test for "."
    // and ".." must follow the trimming and this removal, because either can produce such a name.
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("anexo");
    return base;
}

// Judges by the extension first, then by the first bytes, so a renamed program is still found. The
// ELF mark is split into two literals because the E would otherwise be read as a further digit of
// the hexadecimal escape.
bool AnexoArquivo::Executavel(const QString& nome, const QByteArray& conteudo) {
    static const QStringList tipos{
        QStringLiteral("exe"),  QStringLiteral("com"),        QStringLiteral("bat"),
        QStringLiteral("cmd"),  QStringLiteral("msi"),        QStringLiteral("scr"),
        QStringLiteral("pif"),  QStringLiteral("cpl"),        QStringLiteral("dll"),
        QStringLiteral("lnk"),  QStringLiteral("reg"),        QStringLiteral("hta"),
        QStringLiteral("vbs"),  QStringLiteral("vbe"),        QStringLiteral("js"),
        QStringLiteral("jse"),  QStringLiteral("wsf"),        QStringLiteral("wsh"),
        QStringLiteral("ps1"),  QStringLiteral("jar"),        QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("csh"),        QStringLiteral("zsh"),
        QStringLiteral("run"),  QStringLiteral("bin"),        QStringLiteral("elf"),
        QStringLiteral("so"),   QStringLiteral("appimage"),   QStringLiteral("desktop"),
        QStringLiteral("py"),   QStringLiteral("pl"),         QStringLiteral("rb"),
        QStringLiteral("php"),  QStringLiteral("deb"),        QStringLiteral("rpm"),
        QStringLiteral("apk"),  QStringLiteral("flatpakref"), QStringLiteral("snap")};
    // The suffix is what follows the last dot, in lower case: "nota.pdf.EXE" gives "exe".
    const QString sufixo = QFileInfo(NomeBase(nome)).suffix().toLower();
    if (tipos.contains(sufixo))
        return true;
    // A script or a program the desktop may run whatever its name says.
    return conteudo.startsWith("#!") ||
           conteudo.startsWith("\x7f"
                               "ELF") ||
           conteudo.startsWith("MZ");
}

// An update of the bytes alone: the row must already exist, and its stored file name is not
// touched.
void AnexoArquivo::GravaConteudo(TabelaAnexo tabela, const QVariant& id, const QByteArray& conteudo) {
    ExecutaSql(QLatin1String(sqlDa(tabela).gravacao),
               {{QStringLiteral("ARQUIVO"), conteudo}, {QStringLiteral("ID"), id}});
}

QString AnexoArquivo::PastaPrivada() {
    QString& pasta = pastaDaSessao();
    // The folder is checked again at each use, since it may have been removed or had its rights
    // changed since the last one; a new one then takes its place.
    if (!pasta.isEmpty() && pastaSegura(QFile::encodeName(pasta)))
        return pasta;
    // mkdtemp makes a new folder of a name nobody had, readable by its owner alone.
    QByteArray modelo = QFile::encodeName(QDir::tempPath() + QStringLiteral("/xelpa-anexos-XXXXXX"));
    if (!::mkdtemp(modelo.data()))
        throw core::Exception(QStringLiteral("Não foi possível criar a pasta temporária dos anexos: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // mkdtemp has replaced the six X in the buffer itself, so the buffer now holds the real path.
    pasta = QFile::decodeName(modelo);
    return pasta;
}

QString AnexoArquivo::Abre(TabelaAnexo tabela, const QVariant& id) {
    auto q = AbreConsulta(QLatin1String(sqlDa(tabela).leitura), {{QStringLiteral("ID"), id}});
    // A Null content raises, but a stored file of zero bytes passes and is opened as an empty
    // file.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("ARQUIVO")).IsNull())
        throw core::Exception(QStringLiteral("O anexo não possui arquivo gravado."));
    return AbreConteudo(q->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(),
                        q->FieldByName(QStringLiteral("ARQUIVO")).Value().toByteArray());
}

// Gives the path of the copy, or a null string when the user declines; failures raise. The
// question comes before the folder and the file are made, so a refusal leaves nothing on disk.
QString AnexoArquivo::AbreConteudo(const QString& nome, const QByteArray& conteudo) {
    const QString base = NomeBase(nome);
    if (Executavel(base, conteudo) &&
        !m_perguntador.Pergunta(QStringLiteral("O arquivo \"%1\" é um programa ou script e pode executar "
                                               "ações no computador. Deseja abri-lo mesmo assim?")
                                    .arg(base),
                                ui::mtWarning))
        return {};
    const QString pasta = PastaPrivada();
    // Opening the same attachment again yields "nome (2).pdf" beside the first copy. A name
    // already taken leads to the next one, up to 1000; another error ends the loop and reaches the
    // exception below it.
    for (int vez = 1; vez <= 1000; ++vez) {
        const QString caminho = pasta + QLatin1Char('/') + nomeDaVez(base, vez);
        // A new file only: an existing one (a copy opened before, a link) is never written.
        const int fd = ::open(QFile::encodeName(caminho).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        QFile arquivo;
        // With AutoCloseHandle the QFile owns the descriptor once open succeeds, so close also
        // closes it. A short write counts as a failure.
        bool gravou = arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                      arquivo.write(conteudo) == conteudo.size();
        // Written data may still sit in the buffer, so a full disk can show up only at the flush.
        // The flush stands first in the expression so that it runs whatever the earlier result
        // was.
        gravou = arquivo.flush() && gravou;
        arquivo.close();
        // A partial copy is removed so that it is not taken for the attachment, and no further
        // name is tried.
        if (!gravou) {
            QFile::remove(caminho);
            break;
        }
        // The copy stays on disk after this call, because the program that was started reads it on
        // its own time.
        if (!m_abridor(caminho))
            throw core::Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(base));
        return caminho;
    }
    throw core::Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\" na pasta temporária.").arg(base));
}

} // namespace xelpa
