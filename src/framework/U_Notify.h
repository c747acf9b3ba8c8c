#pragma once
// E-mail notifications. The module sends no e-mail itself: it queues each message as a row of
// xelpa.notificacao, with its attachments in xelpa.notificacao_anexo, for another process to send.
// TF_Notify composes one message for a list of business parties; TNotificacoes, TEntidade, TTag
// and TAnexo build notifications directly (notificar queues them without showing the form).
//
// Messages are templates: placeholders such as "<EMPRESA_CNPJ>" in the subject and the body are
// replaced by each party's tag values, ignoring case; "<LISTA_ANEXO>" receives the names of the
// attachments of that party's message.

#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"

#include "ui_U_Notify.h"
#include <QVariant>
#include <vector>

class QGroupBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace db {
class DataSource;
class MemDataSet;
class Query;
} // namespace db

namespace xelpa {

// One placeholder and its replacement.
struct TTag {
    QString variavel;
    QVariant valor;
};

// A business party and its placeholders.
class TEntidade {
public:
    QVariant idEntidade;
    // In the order they were added.
    std::vector<TTag> ListaTags;

    // Adds a tag (no duplicate check); returns false.
    bool adicionarTag(const QString& variavel, const QVariant& valor);
    bool adicionarTag(const TTag& tag);
    // The tag of a placeholder (compared ignoring case), or null.
    TTag* Tag(const QString& variavel);
};

// A file attached to the messages: for every party (idEntidade 0) or for one party.
struct TAnexo {
    QString nomeArquivo;
    QString caminhoArquivo;
    QString tamanhoArquivo;
    QVariant idEntidade = 0;
};

// One message to one party.
class TNotificacoes {
public:
    // The key of the row the message is about, and its table.
    QVariant chave;
    QString tabela;
    QString remetente;
    // One or more addresses separated by ";".
    QString destinatario;
    QString assunto;
    QString mensagem;
    // The party's name, for messages.
    QString nome;
    QVariant codigoEmpresa;
    QVariant idProcesso;
    std::vector<TAnexo> ListaAnexos;
    TEntidade Entidade;
};

using ListaNotificacoes = std::vector<TNotificacoes>;

// True only for an address of at least 8 characters with exactly one "@", at least one ".",
// neither "." nor "@" first or last, no "." next to the "@", and none of the forbidden characters
// (accented letters, "*;:/\|#$%&§!()][{}<>", "˜ˆ´ªº+¹²³").
bool EmailValido(const QString& address);
// A file size for people: bytes up to 1,024, then Kb, Mb and Gb with up to two decimals.
QString FormataTamanhoArquivo(qint64 bytes);
// The size of a file; -1 when it cannot be found.
qint64 TamanhoArquivoBytes(const QString& arquivo);
QString getTamanhoArquivoFormatado(const QString& Caminho);
// Every placeholder of the list replaced, in list order, by its value, ignoring case.
QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal);

// Queues the notifications without a screen: one unit of work writes every message row with its
// attachment rows, or nothing (every attachment file is read before any row is written). On a
// failure it answers false with the text the composer shows: "Erro ao gerar Notificação. Erro: "
// or "Erro ao gerar Anexo Notificação. Erro: " and the cause.
bool GravaNotificacoes(ListaNotificacoes& lista, QString& erro);

class TF_Notify : public TF_Single_Form5, public Ui::TF_Notify {
    Q_OBJECT
public:
    explicit TF_Notify(QWidget* parent = nullptr);
    ~TF_Notify() override;

    db::MemDataSet* qryDestinatario;
    db::DataSource* dsDestinatario;
    db::Query* qryRemetente;

    core::Chave idProcesso;
    core::Chave codigoEmpresa;
    QString vTabela;
    // The attachments of this composition, by file name.
    std::vector<TAnexo> listaAnexos;
    // The caller's parties.
    std::vector<TEntidade> ListaEntidades;

    // Prepares the screen for a process, a table, the parties and a company; the caller then shows
    // it modally.
    void gerenciarNotificacoes(core::Chave idTipoProcesso, const QString& tabela,
                               const std::vector<TEntidade>& ListaEntidade, core::Chave vCodigoEmpresa,
                               bool vExibiListaAnexos);
    // Adds a copy of the attachment for a party (0: every party); false, after a warning, when a
    // file of the same name is attached already.
    bool adicionarAnexo(const TAnexo& anexo, const QVariant& idEntidade);
    void removerAnexo(const QString& arquivo);
    // Queues the notifications in one transaction: every attachment file is read first, then the
    // rows are written. A failure shows the error, writes nothing and returns false.
    bool notificar(ListaNotificacoes& pListaNotificacoes);
    // The checks before queueing: a warning for the first problem, and false.
    bool validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes);

    void btnEnviarClick();
    void btnEmailDestinatarioClick();
    void btnLocalizarAssuntoClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void lvAnexosDblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    void alimentarGridDestinatario(const std::vector<TEntidade>& ListaEntidade);
    ListaNotificacoes alimentarListaNotificacoes();
    // Remembers the notifications' addresses among the parties' e-mail rows of the process's type.
    void GravaEmailsEntidade(const ListaNotificacoes& lista);
    bool ExisteDestinatarioSelecionado();

protected:
    void FormShow() override;

private:
    void adicionaLinhaAnexo(const TAnexo& anexo);
    void marca(int (*novo)(int atual));
};

extern TF_Notify* F_Notify;

} // namespace xelpa
