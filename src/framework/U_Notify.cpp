/*
 * Composes e-mail notifications for a list of parties and queues them in the database; the rows go
 * in with enviado 0 and nothing here sends mail itself. gerenciarNotificacoes loads senders and
 * recipients, and btnEnviarClick turns the marked recipients into a ListaNotificacoes, validates
 * it and writes it in one unit of work. It has to run before a send, because it sets the process,
 * the company and the party list the send relies on. Code that already holds a finished list can
 * write it with GravaNotificacoes or notificar, without the dialog's validation.
 */
#include "framework/U_Notify.h"
#include "framework/ColunasGrade.h"

#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Desktop.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include "ui_U_Notify.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace xelpa {

TF_Notify* F_Notify = nullptr;

namespace {

const QString kListaAnexo = QStringLiteral("<LISTA_ANEXO>");

// The e-mail type a process works with: "FI" for process 1, "CP" for 2; for the others "PE" when
// an address is stored and every type ("TODOS") when one is looked up.
QString tipoEmail(core::Chave processo, bool armazenar) {
    if (processo == core::Chave(1))
        return QStringLiteral("FI");
    if (processo == core::Chave(2))
        return QStringLiteral("CP");
    return armazenar ? QStringLiteral("PE") : QStringLiteral("TODOS");
}

// The addresses of a recipient text: split at ";" (line breaks removed), trimmed, empty parts
// dropped.
QStringList enderecos(const QString& destinatario) {
    QString texto = destinatario.trimmed();
    texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QStringList lista;
    for (const QString& parte : texto.split(QLatin1Char(';'))) {
        if (!parte.trimmed().isEmpty())
            lista << parte.trimmed();
    }
    return lista;
}

// The attachments of a notification that belong to its party: those for every party and those
// for this one.
std::vector<const TAnexo*> anexosDaEntidade(const TNotificacoes& n) {
    // An idEntidade of 0 means every party, and a value that does not convert to a number counts
    // as 0 too. With attachments for 0, 7 and 9, party 7 gets the first two. The pointers lead
    // into n.ListaAnexos, so the result is valid only while that list is neither changed nor
    // destroyed.
    std::vector<const TAnexo*> lista;
    for (const TAnexo& a : n.ListaAnexos) {
        const qint64 id = a.idEntidade.toLongLong();
        if (id == 0 || id == n.Entidade.idEntidade.toLongLong())
            lista.push_back(&a);
    }
    return lista;
}

// An attachment file that cannot be read.
class ErroAnexo : public core::Exception {
public:
    using core::Exception::Exception;
};

// The failure of a send as the user reads it.
QString textoErro(const std::exception& e) {
    // The text of a core::Exception comes from Message(), that of other exceptions from what().
    // ErroAnexo only selects the prefix, so that the user can tell an unreadable file from another
    // failure.
    const auto* c = dynamic_cast<const core::Exception*>(&e);
    const QString texto = c ? c->Message() : QString::fromUtf8(e.what());
    return (dynamic_cast<const ErroAnexo*>(&e) ? QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ")
                                               : QStringLiteral("Erro ao gerar Notificação. Erro: ")) +
           texto;
}

void mostraErro(const std::exception& e) {
    ui::MessageDlg(textoErro(e), ui::mtError, ui::mbOK);
}

} // namespace

// ------------------------------------------------------------------ the object model

bool TEntidade::adicionarTag(const QString& variavel, const QVariant& valor) {
    return adicionarTag(TTag{variavel, valor});
}

bool TEntidade::adicionarTag(const TTag& tag) {
    ListaTags.push_back(tag);
    return false;
}

// Gives the first tag of that name, ignoring case, or null. The pointer leads into ListaTags and
// must not be kept across adicionarTag, since a growing vector moves its elements. adicionarTag
// accepts duplicates; the first one wins here.
TTag* TEntidade::Tag(const QString& variavel) {
    for (TTag& t : ListaTags) {
        if (t.variavel.compare(variavel, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

bool EmailValido(const QString& address) {
    static const QString proibidos =
        QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&§!()][{}<>˜ˆ´ªº+¹²³");
    if (address.size() < 8 || address.count(QLatin1Char('@')) != 1 || !address.contains(QLatin1Char('.')))
        return false;
    for (const QChar c : {address.front(), address.back()}) {
        if (c == QLatin1Char('.') || c == QLatin1Char('@'))
            return false;
    }
    if (address.contains(QStringLiteral(".@")) || address.contains(QStringLiteral("@.")))
        return false;
    for (const QChar c : address) {
        if (proibidos.contains(c))
            return false;
    }
    return true;
}

QString FormataTamanhoArquivo(qint64 bytes) {
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * kb;
    constexpr qint64 gb = mb * kb;
    const QString mascara = QStringLiteral("#.##");
    // The limits are exclusive, so a unit starts just above its size: 1024 is still shown in
    // bytes, while 1536 gives 1536 / 1024 = 1.5 in Kb. The division is done in double to keep the
    // fraction.
    if (bytes > gb)
        return text::FormatFloat(mascara, double(bytes) / double(gb)) + QStringLiteral(" Gb");
    if (bytes > mb)
        return text::FormatFloat(mascara, double(bytes) / double(mb)) + QStringLiteral(" Mb");
    if (bytes <= kb)
        return text::FormatFloat(mascara, double(bytes)) + QStringLiteral(" bytes");
    return text::FormatFloat(mascara, double(bytes) / double(kb)) + QStringLiteral(" Kb");
}

qint64 TamanhoArquivoBytes(const QString& arquivo) {
    const QFileInfo info(arquivo);
    // The -1 tells a missing path or a directory from an empty file, whose size is 0.
    return info.isFile() ? info.size() : -1;
}

QString getTamanhoArquivoFormatado(const QString& Caminho) {
    return FormataTamanhoArquivo(TamanhoArquivoBytes(Caminho));
}

QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal) {
    QString mensagem = mensagemOriginal;
    // Tags are applied in list order to the running text, so a value that holds the name of a
    // later tag is replaced in turn: with #A = "x #B" and #B = "y", the text "#A" becomes "x #B"
    // and then "x y". With duplicate names the first value is the one used, unless it brings the
    // name back. An empty name is skipped because it would match at each position of the text.
    for (const TTag& t : ListaTags) {
        if (!t.variavel.isEmpty())
            mensagem.replace(t.variavel, t.valor.toString(), Qt::CaseInsensitive);
    }
    return mensagem;
}

// ------------------------------------------------------------------ the composer

TF_Notify::TF_Notify(QWidget* parent)
    : TF_Single_Form5(parent)
    , qryDestinatario(new db::MemDataSet(this))
    , dsDestinatario(new db::DataSource(this, qryDestinatario))
    , qryRemetente(new db::Query(this)) {
    setObjectName(QStringLiteral("F_Notify"));
    SetupClient(static_cast<Ui::TF_Notify&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    resize(1016, 563 + 40);

    // The recipients live in memory only; nothing of them is written back.
    qryDestinatario->setObjectName(QStringLiteral("qryDestinatario"));
    // The order of these fields is part of the contract: ExisteDestinatarioSelecionado and
    // alimentarListaNotificacoes read the rows by position, 0 for the mark, 1 for the party, 3 for
    // the name and 4 for the addresses. A field inserted in between would shift those numbers
    // without a compile error.
    qryDestinatario->AddField(QStringLiteral("SELECIONADO"), db::FieldType::Integer);
    qryDestinatario->AddField(QStringLiteral("ID_ENTIDADE"), db::FieldType::Float);
    qryDestinatario->AddField(QStringLiteral("CODIGO_CLIENTE"), db::FieldType::Float);
    qryDestinatario->AddField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String, 100);
    qryDestinatario->AddField(QStringLiteral("EMAIL"), db::FieldType::String, 4000);
    dsDestinatario->setObjectName(QStringLiteral("dsDestinatario"));
    qryRemetente->setObjectName(QStringLiteral("qryRemetente"));
    // The default sender of the process gets ordem 0 and the addresses of the current user's
    // employee record get ordem 1. The default therefore comes first when there is one, and
    // gerenciarNotificacoes preselects the first entry.
    for (const char* line :
         {"SELECT remetente_default FROM (", "  SELECT 0 ordem, 0 id, p.remetente_default",
          "    FROM xelpa.processo_notificacao p",
          "   WHERE p.id_processo_notificacao = :ID_PROCESSO AND p.remetente_default IS NOT NULL",
          "  UNION ALL", "  SELECT 1, e.id_entidade_email, e.email", "    FROM xelpa_ven.entidade_email e",
          "    JOIN xelpa_rh.funcionario f ON f.id_entidade = e.id_entidade",
          "   WHERE trim(f.username) = trim(:USUARIO) AND e.email IS NOT NULL", ") x ORDER BY ordem, id"})
        qryRemetente->SQL().Add(QString::fromUtf8(line));
    ui::BindDataControls(this);

    // SELECIONADO is a writable check box; the value 1 marks a recipient for the send, and any
    // other value leaves the row out.
    ColunasGrade(
        *grdDestinatario,
        {{.campo = "SELECIONADO", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
         {"CODIGO_CLIENTE", "Código", 70},
         {"RAZAO_SOCIAL", "Razão Social", 330},
         {"EMAIL", "e-mail", 360, "", false}});

    ui::Connect(btnEnviar, &QToolButton::clicked, this, [this] { btnEnviarClick(); });
    ui::Connect(btnEmailDestinatario, &QToolButton::clicked, this, [this] { btnEmailDestinatarioClick(); });
    ui::Connect(btnLocalizarAssunto, &QToolButton::clicked, this, [this] { btnLocalizarAssuntoClick(); });
    ui::Connect(btnAnexarArquivo, &QToolButton::clicked, this, [this] { btnAnexarArquivoClick(); });
    ui::Connect(btnRemoverAnexo, &QToolButton::clicked, this, [this] { btnRemoverAnexoClick(); });
    ui::Connect(lvAnexos, &QTreeWidget::itemDoubleClicked, this, [this] { lvAnexosDblClick(); });
    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
}

TF_Notify::~TF_Notify() {
    // The global is cleared only when it points to this form, so destroying one composer does not
    // drop the pointer to another. The constructor does not set it.
    if (F_Notify == this)
        F_Notify = nullptr;
}

// Loads the composer for one process and one list of parties, without showing it. listaAnexos is
// left alone, so files attached through adicionarAnexo before this call are kept.
void TF_Notify::gerenciarNotificacoes(core::Chave idTipoProcesso, const QString& tabela,
                                      const std::vector<TEntidade>& ListaEntidade, core::Chave vCodigoEmpresa,
                                      bool vExibiListaAnexos) {
    // Assigned before anything is loaded: the sender query binds idProcesso, and
    // alimentarGridDestinatario derives the e-mail type from it.
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->setVisible(vExibiListaAnexos);
    // The message box takes 130 pixels more when the attachment panel is hidden.
    meMensagens->setFixedHeight(vExibiListaAnexos ? 248 : 378);

    // alimentarGridDestinatario only appends, so the row set is closed and reopened before it is
    // filled for this call.
    qryDestinatario->Close();
    qryDestinatario->Open();
    qryRemetente->Close();
    qryRemetente->ParamByName(QStringLiteral("ID_PROCESSO")).SetAsChave(idProcesso);
    qryRemetente->ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioAtual().trimmed());
    qryRemetente->Open();
    cmbRemetente->clear();
    for (qryRemetente->First(); !qryRemetente->Eof(); qryRemetente->Next())
        cmbRemetente->addItem(qryRemetente->FieldByName(QStringLiteral("REMETENTE_DEFAULT")).AsString());
    cmbRemetente->setCurrentIndex(cmbRemetente->count() > 0 ? 0 : -1);

    alimentarGridDestinatario(ListaEntidade);
    // The grid rows hold just the id and the display data of a party. The full entities, with
    // their tags, are kept here for alimentarListaNotificacoes to find by id.
    ListaEntidades = ListaEntidade;
}

void TF_Notify::alimentarGridDestinatario(const std::vector<TEntidade>& ListaEntidade) {
    // The left join returns a party without any address as one row with a null e-mail, so its code
    // and name still reach the grid. A party with three addresses comes as three rows that repeat
    // code and name, and it still becomes a single recipient row.
    db::Query qryEntidade;
    for (const char* line : {"SELECT e.codigo_entidade, e.nome, em.email, nvl(em.tipo_mail, 'PE') tipo_mail",
                             "  FROM xelpa_ven.entidade e",
                             "  LEFT JOIN xelpa_ven.entidade_email em ON em.id_entidade = e.id_entidade",
                             " WHERE e.id_entidade = :ID_ENTIDADE", " ORDER BY em.id_entidade_email"})
        qryEntidade.SQL().Add(QString::fromUtf8(line));
    const QString tipo = tipoEmail(idProcesso, false);
    for (const TEntidade& entidade : ListaEntidade) {
        qryEntidade.Close();
        qryEntidade.ParamByName(QStringLiteral("ID_ENTIDADE"))
            .SetAsChave(core::Chave(entidade.idEntidade.toLongLong()));
        qryEntidade.Open();
        QStringList emails;
        for (qryEntidade.First(); !qryEntidade.Eof(); qryEntidade.Next()) {
            const QString email = qryEntidade.FieldByName(QStringLiteral("EMAIL")).AsString();
            if (!email.isEmpty() && (tipo == QLatin1String("FI") || tipo == QLatin1String("CP")) &&
                qryEntidade.FieldByName(QStringLiteral("TIPO_MAIL")).AsString() == tipo)
                emails << email;
        }
        // The loop above ended past the last row; going back to the first makes the code and name
        // readable again.
        qryEntidade.First();
        qryDestinatario->Append();
        // A recipient starts out marked, so a send goes to the whole list unless the user unmarks
        // some.
        qryDestinatario->FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
        qryDestinatario->FieldByName(QStringLiteral("ID_ENTIDADE")).SetValue(entidade.idEntidade);
        qryDestinatario->FieldByName(QStringLiteral("CODIGO_CLIENTE"))
            .SetValue(qryEntidade.FieldByName(QStringLiteral("CODIGO_ENTIDADE")).Value());
        qryDestinatario->FieldByName(QStringLiteral("RAZAO_SOCIAL"))
            .SetAsString(qryEntidade.FieldByName(QStringLiteral("NOME")).AsString());
        qryDestinatario->FieldByName(QStringLiteral("EMAIL")).SetAsString(emails.join(QLatin1Char(';')));
        qryDestinatario->Post();
    }
    qryDestinatario->First();
}

void TF_Notify::FormShow() {
    TF_Single_Form5::FormShow();
    // The tree is rebuilt from listaAnexos on each showing. adicionarAnexo changes the list only,
    // so files that a caller attached beforehand become visible here.
    lvAnexos->clear();
    for (const TAnexo& a : listaAnexos)
        adicionaLinhaAnexo(a);
}

void TF_Notify::adicionaLinhaAnexo(const TAnexo& anexo) {
    auto* item = new QTreeWidgetItem(lvAnexos, {anexo.nomeArquivo, anexo.tamanhoArquivo});
    // The full path travels hidden in the item for lvAnexosDblClick; the visible first column
    // holds the bare file name, which btnRemoverAnexoClick uses as the key.
    item->setData(0, Qt::UserRole, anexo.caminhoArquivo);
}

// The file name is the key of the list, because removerAnexo deletes by it. A second file of the
// same name is refused even when it comes from another folder or is meant for another party. The
// idEntidade argument replaces the one inside the given attachment, which itself stays unchanged.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, const QVariant& idEntidade) {
    for (const TAnexo& a : listaAnexos) {
        if (a.nomeArquivo == anexo.nomeArquivo) {
            ui::MessageDlg(QStringLiteral("ATENÇÃO: O Arquivo \"") + anexo.nomeArquivo +
                               QStringLiteral("\" já foi anexado. Por favor verifique."),
                           ui::mtWarning, ui::mbOK);
            return false;
        }
    }
    TAnexo copia = anexo;
    copia.idEntidade = idEntidade;
    listaAnexos.push_back(copia);
    return true;
}

void TF_Notify::removerAnexo(const QString& arquivo) {
    std::erase_if(listaAnexos, [&](const TAnexo& a) { return a.nomeArquivo == arquivo; });
}

void TF_Notify::btnAnexarArquivoClick() {
    const QString caminho = PerguntaArquivo({.titulo = QStringLiteral("Anexar Arquivo"),
                                             .filtro = QStringLiteral("Todos os arquivos (*.*)|*.*"),
                                             .extensaoPadrao = {},
                                             .abrir = true});
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return;
    const TAnexo anexo{QFileInfo(caminho).fileName(), caminho, getTamanhoArquivoFormatado(caminho), 0};
    // Party 0 gives the file to every recipient, by the rule of anexosDaEntidade. The tree gets
    // its line only if the list took the file, which keeps the two in step.
    if (adicionarAnexo(anexo, 0))
        adicionaLinhaAnexo(anexo);
}

void TF_Notify::btnRemoverAnexoClick() {
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    // The name is read before the delete, since the item is gone afterwards; deleting it also
    // takes it out of the tree.
    const QString nome = item->text(0);
    delete item;
    removerAnexo(nome);
}

void TF_Notify::lvAnexosDblClick() {
    if (QTreeWidgetItem* item = lvAnexos->currentItem())
        os::OpenWithDesktop(item->data(0, Qt::UserRole).toString());
}

// Runs the given function over the mark of each recipient and writes only the marks that change.
// An open edit is settled first, because the loop moves the current row; the bookmark then brings
// the user back to the row they were on, and the controls stay disabled meanwhile so that the grid
// does not follow the loop. The parameter is a plain function pointer, so the lambdas passed in
// cannot capture anything.
void TF_Notify::marca(int (*novo)(int atual)) {
    qryDestinatario->CheckBrowseMode();
    const db::Bookmark onde = qryDestinatario->GetBookmark();
    qryDestinatario->DisableControls();
    for (qryDestinatario->First(); !qryDestinatario->Eof(); qryDestinatario->Next()) {
        db::Field& f = qryDestinatario->FieldByName(QStringLiteral("SELECIONADO"));
        const int valor = novo(f.AsInteger());
        if (valor != f.AsInteger()) {
            qryDestinatario->Edit();
            f.SetAsInteger(valor);
            qryDestinatario->Post();
        }
    }
    if (qryDestinatario->BookmarkValid(onde))
        qryDestinatario->GotoBookmark(onde);
    qryDestinatario->EnableControls();
}

void TF_Notify::b_SelecionarTodosClick() {
    marca([](int) { return 1; });
}

void TF_Notify::b_DesmarcarTodosClick() {
    marca([](int) { return 0; });
}

void TF_Notify::b_InverterSelecaoClick() {
    // Any mark other than 1 counts as unmarked, so it becomes 1 here.
    marca([](int atual) { return atual == 1 ? 0 : 1; });
}

// Goes through the rows by number and leaves the current row where it is. It reads stored rows,
// which is why btnEnviarClick settles an open edit before the call.
bool TF_Notify::ExisteDestinatarioSelecionado() {
    for (int row = 0; row < qryDestinatario->LoadedRowCount(); ++row) {
        if (qryDestinatario->RowValue(row, 0).toInt() == 1)
            return true;
    }
    return false;
}

void TF_Notify::btnEmailDestinatarioClick() {
    qryDestinatario->CheckBrowseMode();
    if (qryDestinatario->IsEmpty())
        return;
    const QString sql = QStringLiteral(
        "SELECT email \"Email\", CASE tipo_mail WHEN 'FI' THEN 'Financeiro' WHEN 'FA' THEN 'Faturamento' "
        "WHEN 'CO' THEN 'Comercial' WHEN 'EX' THEN 'Exportação' WHEN 'PE' THEN 'Pessoal' "
        "WHEN 'CP' THEN 'Compras' ELSE 'Transferencia de Arquivos' END \"Tipo de Email\" "
        "FROM xelpa_ven.entidade_email WHERE id_entidade = :ID_ENTIDADE AND "
        "(:TIPO = 'TODOS' OR nvl(tipo_mail, ' ') <> :TIPO)");
    const QVariant escolhido = PesquisaGlobal2(
        this, sql,
        {{QStringLiteral("ID_ENTIDADE"), qryDestinatario->FieldByName(QStringLiteral("ID_ENTIDADE")).Value()},
         {QStringLiteral("TIPO"), tipoEmail(idProcesso, false)}},
        1, 1);
    if (db::IsNull(escolhido))
        return;
    db::Field& email = qryDestinatario->FieldByName(QStringLiteral("EMAIL"));
    qryDestinatario->Edit();
    email.SetAsString(email.AsString().isEmpty()
                          ? escolhido.toString()
                          : email.AsString() + QLatin1Char(';') + escolhido.toString());
    qryDestinatario->Post();
}

void TF_Notify::btnLocalizarAssuntoClick() {
    const QVariant id =
        PesquisaGlobal2(this,
                        QStringLiteral("SELECT id_auto_texto \"Código\", assunto \"Assunto\", mensagem "
                                       "\"Mensagem\" FROM xelpa.auto_texto WHERE id_processo_notificacao = "
                                       ":ID_PROCESSO ORDER BY id_auto_texto"),
                        {{QStringLiteral("ID_PROCESSO"), idProcesso.valor()}}, 1, 2);
    if (db::IsNull(id))
        return;
    // The subject and the message of the chosen template in one look-up.
    const std::unique_ptr<db::Params> texto =
        BuscaRegistro(QStringLiteral("xelpa.auto_texto"), QStringLiteral("assunto, mensagem"),
                      QStringLiteral("id_auto_texto"), QStringLiteral("id_processo_notificacao = :PROCESSO"),
                      {{QStringLiteral("PROCESSO"), idProcesso.valor()}}, id);
    // A record or column that was not found reads as an empty text instead of a null access.
    const auto coluna = [&texto](const QString& nome) {
        const db::Param* p = texto ? texto->FindParam(nome) : nullptr;
        return p ? p->AsString() : QString();
    };
    // The template's subject replaces the current one, while its message goes below what the user
    // has already written.
    edtAssunto->setText(coluna(QStringLiteral("assunto")));
    meMensagens->appendPlainText(coluna(QStringLiteral("mensagem")));
}

// Makes one notification per marked recipient, with the same subject, message and sender; these
// still hold their variables, which gravaNotificacoes replaces for each party. Nothing is written
// to the database here.
ListaNotificacoes TF_Notify::alimentarListaNotificacoes() {
    ListaNotificacoes lista;
    for (int row = 0; row < qryDestinatario->LoadedRowCount(); ++row) {
        if (qryDestinatario->RowValue(row, 0).toInt() != 1)
            continue;
        const QVariant id = qryDestinatario->RowValue(row, 1);
        // Ids are compared as 64-bit integers, so the list and the grid may hold them in different
        // variant types. A row without its entity stops the whole list by an exception, which
        // btnEnviarClick shows.
        auto entidade = std::find_if(ListaEntidades.begin(), ListaEntidades.end(), [&](const TEntidade& e) {
            return e.idEntidade.toLongLong() == id.toLongLong();
        });
        if (entidade == ListaEntidades.end())
            throw core::Exception(
                QStringLiteral("A entidade %1 não está na lista de entidades.").arg(id.toString()));
        TNotificacoes n;
        n.assunto = edtAssunto->text();
        n.mensagem = meMensagens->toPlainText();
        n.remetente = cmbRemetente->currentText();
        n.destinatario = qryDestinatario->RowValue(row, 4).toString();
        n.tabela = vTabela;
        // The party's id doubles as the notification's key: GravaEmailsEntidade reads it back as
        // ID_ENTIDADE, and validarListaDeEmail names the party by it.
        n.chave = id;
        n.nome = qryDestinatario->RowValue(row, 3).toString();
        n.idProcesso = idProcesso.valor();
        n.codigoEmpresa = codigoEmpresa.valor();
        // The notification carries the full list here; which files belong to its party is decided
        // at writing time by anexosDaEntidade.
        n.ListaAnexos = listaAnexos;
        n.Entidade = *entidade;
        lista.push_back(std::move(n));
    }
    return lista;
}

// Reports the first problem found and stops, so the user corrects one party at a time. Within a
// notification the order is message, sender, subject, then addresses. An empty list passes, which
// is why btnEnviarClick tests for a marked recipient beforehand.
bool TF_Notify::validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes) {
    for (const TNotificacoes& n : pListaNotificacoes) {
        QString problema;
        if (n.mensagem.isEmpty())
            problema = QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ");
        else if (n.remetente.isEmpty())
            problema = QStringLiteral("É Necessário Informar o Remetente para a Entidade: ");
        else if (n.assunto.isEmpty())
            problema = QStringLiteral("É Necessário Informar o Assunto para a Entidade: ");
        else if (n.destinatario.isEmpty())
            problema = QStringLiteral("É Necessário informar o Email para a Entidade: ");
        else {
            // Every part counts, the one after a trailing ";" too.
            const QStringList partes = n.destinatario.split(QLatin1Char(';'));
            if (!std::all_of(partes.begin(), partes.end(), [](const QString& p) { return EmailValido(p); }))
                problema = QStringLiteral("Email Inválido para a Entidade: ");
        }
        if (!problema.isEmpty()) {
            ui::MessageDlg(problema + n.chave.toString() + QStringLiteral(" - ") + n.nome + QLatin1Char('!'),
                           ui::mtWarning, ui::mbOK);
            return false;
        }
    }
    return true;
}

void TF_Notify::GravaEmailsEntidade(const ListaNotificacoes& lista) {
    db::Query existe;
    existe.SQL().Add(
        QStringLiteral("SELECT count(*) QTDE FROM xelpa_ven.entidade_email WHERE id_entidade = "
                       ":ID_ENTIDADE AND tipo_mail = :TIPO_MAIL AND lower(email) = lower(:EMAIL)"));
    db::Query insere;
    insere.SQL().Add(QStringLiteral("INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, "
                                    "tipo_mail, email) VALUES (nextval('xelpa_ven.sq_entidade_email'), "
                                    ":ID_ENTIDADE, :TIPO_MAIL, :EMAIL)"));
    const QString tipo = tipoEmail(idProcesso, true);
    for (const TNotificacoes& n : lista) {
        for (const QString& email : enderecos(n.destinatario)) {
            try {
                existe.Close();
                existe.ParamByName(QStringLiteral("ID_ENTIDADE"))
                    .SetAsChave(core::Chave(n.chave.toLongLong()));
                existe.ParamByName(QStringLiteral("TIPO_MAIL")).SetAsString(tipo);
                existe.ParamByName(QStringLiteral("EMAIL")).SetAsString(email);
                existe.Open();
                if (existe.FieldByName(QStringLiteral("QTDE")).AsInteger() > 0)
                    continue;
                insere.ParamByName(QStringLiteral("ID_ENTIDADE"))
                    .SetAsChave(core::Chave(n.chave.toLongLong()));
                insere.ParamByName(QStringLiteral("TIPO_MAIL")).SetAsString(tipo);
                insere.ParamByName(QStringLiteral("EMAIL")).SetAsString(email.toLower());
                insere.ExecSQL();
            } catch (const std::exception&) {
                // Remembering an address is a convenience: its failure does not stop the send.
            }
        }
    }
}

namespace {

// Writes the rows of the notifications on the current transaction; throws on failure.
void gravaNotificacoes(ListaNotificacoes& lista) {
    // Checks first: every attachment file is read before any row is written.
    std::vector<std::vector<QByteArray>> conteudos;
    // Fills one inner list per notification, in the order of lista, and in it one content per
    // file, in the order of anexosDaEntidade. The writing loop relies on both orders when it takes
    // conteudos[i][k], so the filter must give the same result both times.
    for (const TNotificacoes& n : lista) {
        std::vector<QByteArray>& arquivos = conteudos.emplace_back();
        for (const TAnexo* a : anexosDaEntidade(n)) {
            QFile f(a->caminhoArquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw ErroAnexo(a->caminhoArquivo + QStringLiteral(": ") + f.errorString());
            arquivos.push_back(f.readAll());
        }
    }

    db::Query notificacao;
    for (const char* line :
         {"INSERT INTO xelpa.notificacao (id_notificacao, id_processo_notificacao, data_criacao, "
          "usuario_criacao,",
          "  tipo, remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)",
          "VALUES (:ID_NOTIFICACAO, :ID_PROCESSO, localtimestamp(0), trim(upper(session_user)), :TIPO,",
          "  :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)"})
        notificacao.SQL().Add(QString::fromUtf8(line));
    db::Query anexo;
    anexo.SQL().Add(
        QStringLiteral("INSERT INTO xelpa.notificacao_anexo (id_notificacao_anexo, id_notificacao, anexo, "
                       "nome_arquivo) VALUES (nextval('xelpa.sq_notificacao_anexo'), :ID_NOTIFICACAO, "
                       ":ANEXO, :NOME_ARQUIVO)"));
    for (std::size_t i = 0; i < lista.size(); ++i) {
        TNotificacoes& n = lista[i];
        // The key is drawn from the sequence before the insert, because the attachment rows below
        // need the same value to refer to their notification.
        const core::Chave id = ProximaSequencia(QStringLiteral("XELPA.SQ_NOTIFICACAO"));
        const std::vector<const TAnexo*> anexos = anexosDaEntidade(n);
        QStringList nomes;
        for (const TAnexo* a : anexos)
            nomes << a->nomeArquivo;
        // A party that carries this tag gets the names of its own files as the value, for example
        // "a.pdf; b.pdf". It has to be set before the two substitutions below, or the texts would
        // show the tag's old value. This write is the reason why lista is not const. Without such
        // a tag the placeholder stays in the text as typed.
        if (TTag* tag = n.Entidade.Tag(kListaAnexo))
            tag->valor = nomes.join(QStringLiteral("; "));
        const QString mensagem = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.mensagem);
        const QString assunto = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.assunto);

        notificacao.ParamByName(QStringLiteral("ID_NOTIFICACAO")).SetAsChave(id);
        notificacao.ParamByName(QStringLiteral("ID_PROCESSO")).SetValue(n.idProcesso);
        notificacao.ParamByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("E"));
        notificacao.ParamByName(QStringLiteral("REMETENTE")).SetAsString(n.remetente);
        notificacao.ParamByName(QStringLiteral("DESTINATARIO")).SetAsString(n.destinatario);
        notificacao.ParamByName(QStringLiteral("ASSUNTO")).SetAsString(assunto);
        notificacao.ParamByName(QStringLiteral("MENSAGEM")).SetAsString(mensagem);
        notificacao.ParamByName(QStringLiteral("TABELA")).SetAsString(n.tabela);
        notificacao.ParamByName(QStringLiteral("CHAVE")).SetAsString(n.chave.toString());
        notificacao.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(n.codigoEmpresa);
        notificacao.ExecSQL();
        // The notification row goes in first, then one row per file with its id.
        for (std::size_t k = 0; k < anexos.size(); ++k) {
            anexo.ParamByName(QStringLiteral("ID_NOTIFICACAO")).SetAsChave(id);
            anexo.ParamByName(QStringLiteral("ANEXO")).SetAsBlob(conteudos[i][k]);
            anexo.ParamByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(anexos[k]->nomeArquivo);
            anexo.ExecSQL();
        }
    }
}

} // namespace

// Writes the list in one unit of work and gives a failure back as text instead of a dialog, so it
// can be called without a form. erro is set only when the result is false. The list may come back
// with changed tag values, see gravaNotificacoes.
bool GravaNotificacoes(ListaNotificacoes& lista, QString& erro) {
    try {
        db::UnitOfWork::Run([&](db::UnitOfWork&) { gravaNotificacoes(lista); });
        return true;
    } catch (const std::exception& e) {
        erro = textoErro(e);
        return false;
    }
}

// The variant of GravaNotificacoes for callers with a user at the screen: it shows the failure in
// a message box. It neither validates the list nor stores the addresses with the parties, as
// btnEnviarClick does.
bool TF_Notify::notificar(ListaNotificacoes& pListaNotificacoes) {
    QString erro;
    if (GravaNotificacoes(pListaNotificacoes, erro))
        return true;
    ui::MessageDlg(erro, ui::mtError, ui::mbOK);
    return false;
}

void TF_Notify::btnEnviarClick() {
    if (ui::MessageDlg(QStringLiteral("Deseja Enviar as Notificações?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // An edit still open in the grid, such as a mark just clicked or an address being typed, is
    // settled before the rows are read; otherwise the send could work with the former values.
    qryDestinatario->CheckBrowseMode();
    if (!ExisteDestinatarioSelecionado()) {
        ui::MessageDlg(
            QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."),
            ui::mtWarning, ui::mbOK);
        return;
    }
    ListaNotificacoes lista;
    // Building the list happens outside the unit of work, so a missing entity is reported before
    // anything is written.
    try {
        lista = alimentarListaNotificacoes();
    } catch (const core::Exception& e) {
        ui::MessageDlg(QStringLiteral("Erro: ") + e.Message(), ui::mtError, ui::mbOK);
        return;
    }
    // A refused list, or a send that queued nothing, keeps the composer open with the user's text.
    if (!validarListaDeEmail(lista))
        return;
    try {
        // The addresses and the messages of one send are written together, or not at all.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            // Both calls run inside this unit of work. gravaNotificacoes is called directly rather
            // than through GravaNotificacoes, which would turn an exception into a return value,
            // and the exception is what has to leave this block on a failure.
            GravaEmailsEntidade(lista);
            gravaNotificacoes(lista);
        });
    } catch (const std::exception& e) {
        mostraErro(e);
        return;
    }
    ui::MessageDlg(QStringLiteral("Notificações Geradas com Sucesso!"), ui::mtWarning, ui::mbOK);
    close();
}

} // namespace xelpa
