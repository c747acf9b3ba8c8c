/*
 * Runs a modal dialog that gets one supplier document, an NF-e by its access key or a CT-e from a
 * file or folder, and opens the importer suited to its layout version. ImportaXML must run first:
 * it loads the company's settings into members that the later steps read. B_ImportaClick validates
 * the edits, and then importaNFe or importaCTe obtains the XML and passes it to inicializaDePara,
 * which leaves the importer in m_importador. An NF-e must then pass verificaNFe before the
 * importer is shown. Refusals are reported to the user and end the import. moverXML works from
 * what the last folder search recorded.
 */
#include "xml_import/screens/U_Dados_XML_Novo.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "inbound_invoice/ParametrosGerenciador.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/reading/CabecalhoXml.h"
#include "xml_import/reading/DocumentoXml.h"
#include "xml_import/screens/GeracoesImportador.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace xelpa {

// The single instance: AbreDadosXml creates it and the destructor clears it, so a later call
// builds a new dialog after the owner has destroyed the old one.
TF_Dados_XML_Novo* F_Dados_XML_Novo = nullptr;

// Only the first call's `dono` becomes the parent. On later calls it is passed on just as the
// sender, which ImportaXML ignores.
void AbreDadosXml(QWidget* dono, const QVariant& codigoEmpresa) {
    if (!F_Dados_XML_Novo)
        F_Dados_XML_Novo = new TF_Dados_XML_Novo(dono);
    F_Dados_XML_Novo->ImportaXML(dono, codigoEmpresa);
}

const QString kChaveRegistroImportacaoXml =
    QStringLiteral("Software\\Tramonel\\preferencias\\NotaEntradaImportacaoXML");

const QString kMsgNotaNaoEncontrada = QStringLiteral(
    "Nota Fiscal não encontrada! \n"
    "Por favor, verifique estes passos:\n"
    "\n"
    "1) Integridade do XML ( Pode estar corrompido).\n"
    "2) Está salvo em formato ANSI.\n"
    "Caso afirmativo siga os seguintes passos:\n"
    "1) Descarte o XML enviado pelo fornecedor.\n"
    "2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o "
    "Certificado Digital.\n"
    "3) Salve em formato ANSI.\n"
    "4) Importe novamente na pasta do edoc.\n"
    "5) Tente novamente.");

namespace {

using xml_import::TipoXml;

// The NF-e environment of the last opening: '1' is production.
QString identificacao_ambiente_nfe;

// Value names, joined to kChaveRegistroImportacaoXml with a backslash by salvarRegistro and
// carregarRegistro. kCaminho is shared by both CT-e modes, so it holds a file name or a folder,
// whichever was saved last.
const QString kCaminho = QStringLiteral("caminho");
const QString kCaminhoBackup = QStringLiteral("caminhoBackup");
const QString kPermiteModoDesenvolvedor = QStringLiteral("permiteModoDesenvolvedor");
const QString kTitulo = QStringLiteral("Dados XML");
const QString kTituloDesenvolvedor = QStringLiteral("Dados XML - Modo Desenvolvedor Ativado");
const QString kInformeChaveValida = QStringLiteral("Informe uma chave válida! Por favor Verifique!");

// ".xml" appended to a file name without an extension.
QString comExtensaoXml(const QString& nome) {
    // Only the last path component is searched for a dot: "C:/dados.x/nota" becomes
    // "C:/dados.x/nota.xml", while "nota.txt" stays as it is.
    return QFileInfo(nome).fileName().contains(QLatin1Char('.')) ? nome : nome + QStringLiteral(".xml");
}

// A core::Exception gives its own message as it is; for other exceptions the bytes of what() are
// read as UTF-8.
QString textoDoErro(const std::exception& e) {
    const auto* c = dynamic_cast<const core::Exception*>(&e);
    return c ? c->Message() : QString::fromUtf8(e.what());
}

// A warning with an OK button; the caller stops after it.
void aviso(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

// The normal implementation behind escolhePasta. Qt returns empty text when the user cancels, and
// the callers take that as "change nothing".
QString pastaPadrao(QWidget* pai, const QString& titulo, const QString& inicio) {
    return QFileDialog::getExistingDirectory(pai, titulo, inicio);
}

} // namespace

TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Dados_XML_Novo"));
    // The form and its Designer class have the same name, so the cast states that the Ui base is
    // meant.
    SetupClient(static_cast<Ui::TF_Dados_XML_Novo&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    setFixedSize(520, 270);

    RGPTIPO->SetItems({QStringLiteral("NFe"), QStringLiteral("CTe")});
    RGPTIPO->SetColumns(2);
    RGPTIPO->SetItemIndex(0);
    RGTipoImportacao->SetItems({QStringLiteral("Arquivo"), QStringLiteral("Pasta")});
    RGTipoImportacao->SetColumns(2);
    RGTipoImportacao->SetItemIndex(0);
    Importar1 = CriaItemMenu(PopupMenu3, this, QStringLiteral("Importar1"), QStringLiteral("Importa"));

    // The password is not read here: only xelpa_nfe.senha_xml may, when a fetch needs it.
    Q_ParametrosEDoc = ConsultaDaTela(this, "Q_ParametrosEDoc", nullptr, QStringLiteral(R"(
SELECT P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO,
       CASE WHEN xelpa_nfe.senha_xml(P.CODIGO_EMPRESA) IS NULL THEN 0 ELSE 1 END XML_SENHA_CONFIGURADA,
       P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, XELPA.NORMALIZA_DOCUMENTO(E.CGC) CNPJ,
       P.IDENTIFICACAO_AMBIENTE_NFE, NVL(P.XML_HTTPS, 0) XML_HTTPS
  FROM XELPA_NFE.PARAMETROS P
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));

    // Held in a replaceable function, so the folder buttons can run without opening a real system
    // dialog.
    escolhePasta = [this](const QString& titulo, const QString& inicio) {
        return pastaPadrao(this, titulo, inicio);
    };

    ui::Connect(B_Importa, &QToolButton::clicked, this, [this] { B_ImportaClick(); });
    // The menu item goes through the button instead of calling B_ImportaClick, so it does nothing
    // while the button is disabled.
    ui::Connect(Importar1, &QAction::triggered, this, [this] { B_Importa->click(); });
    ui::Connect(RGPTIPO, &ui::DBRadioGroup::itemClicked, this, [this] { rdgTipoDocumentoClick(); });
    ui::Connect(RGTipoImportacao, &ui::DBRadioGroup::itemClicked, this, [this] { RGTipoImportacaoClick(); });
    ui::Connect(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(); });
    ui::Connect(btnImportacaoPasta, &QToolButton::clicked, this, [this] { btnImportacaoPastaClick(); });
    ui::Connect(btnCaminhoBackup, &QToolButton::clicked, this, [this] { btnCaminhoBackupClick(); });
    SetOnExit(edt_ChaveAcesso, [this](QObject*) { edt_ChaveAcessoExit(); });
    // Both key edits share one exit handler, and that handler reads edt_ChaveAcesso only. Leaving
    // the searched key in folder mode therefore stores the folder, not the key.
    SetOnExit(edtChaveAcesso, [this](QObject*) { edt_ChaveAcessoExit(); });
    SetOnExit(edtCaminhoBackup, [this](QObject*) { edtCaminhoBackupExit(); });
    for (QLineEdit* e : {edt_ChaveAcesso, edtChaveAcesso, edtCaminhoBackup})
        e->installEventFilter(this);
    // A shortcut of the window works whichever control has the focus, so no edit has to pass the
    // key on.
    auto* modo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), this);
    ui::Connect(modo, &QShortcut::activated, this, [this] { FormKeyDown(); });

    for (QLineEdit* e : {edt_ChaveAcesso, edtChaveAcesso, edtCaminhoBackup})
        e->clear();
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo() {
    // The comparison keeps the destruction of some other instance from clearing the pointer to the
    // shared one.
    if (F_Dados_XML_Novo == this)
        F_Dados_XML_Novo = nullptr;
}

bool TF_Dados_XML_Novo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F3 && k->modifiers() == Qt::NoModifier) {
            // The backup folder edit has its own chooser; the two key edits use the file chooser.
            QToolButton* botao = watched == edtCaminhoBackup ? btnCaminhoBackup : b_arquivo;
            // A hidden chooser must not open: with NF-e selected b_arquivo is hidden, so F3 is not
            // consumed and goes on to the base class.
            if (botao->isVisible()) {
                botao->click();
                return true;
            }
        }
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

// Relies on the item order set in the constructor: index 0 is NFe. The answer follows the radio
// group at the moment of the call, not the document last imported.
bool TF_Dados_XML_Novo::nfe() const {
    return RGPTIPO->ItemIndex() == 0;
}

// Can still be true while NF-e is selected, because rdgTipoDocumentoClick disables this group
// without resetting it. Code that means "CT-e from a folder" has to test nfe() as well.
bool TF_Dados_XML_Novo::pasta() const {
    return RGTipoImportacao->ItemIndex() == 1;
}

// ------------------------------------------------------------------ opening

void TF_Dados_XML_Novo::ImportaXML(QObject*, const QVariant& CodigoEmpresa) {
    // The dialog is reused, so the query may still be open for the previous company. It is closed
    // before the parameter changes and reopened to read the new company's row.
    Q_ParametrosEDoc->Close();
    // The host hands the company as a number; it is held as the key it is.
    codEmpresa = xml_import::ChaveDoCampo(CodigoEmpresa);
    DefineParametros(*Q_ParametrosEDoc, {{QStringLiteral("CODIGO_EMPRESA"), codEmpresa.valor()}});
    Q_ParametrosEDoc->Open();
    const edocs::ParametrosManager p = inbound_invoice::ParametrosDaLinha(*Q_ParametrosEDoc);
    // A company without a parameter row gives empty text here instead of a field read on an empty
    // result. The password flag is then not "1", so the password counts as missing.
    const auto texto = [&](const char* nome) {
        return Q_ParametrosEDoc->IsEmpty()
                   ? QString()
                   : Q_ParametrosEDoc->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    // The password itself is not in the row, so only the flag saying whether one is configured is
    // passed. Only the first missing setting is reported, and the dialog is not shown.
    const QStringList faltam =
        inbound_invoice::ParametrosQueFaltam(p, texto("XML_SENHA_CONFIGURADA") == u"1");
    if (!faltam.isEmpty())
        throw core::Exception(faltam.first());
    // Reached only with complete settings. After a refusal these members keep the previous
    // company's values, although codEmpresa already holds the new one.
    delimitador = p.delimitador;
    identificacao_ambiente_nfe = texto("IDENTIFICACAO_AMBIENTE_NFE");
    m_manager = p;
    ServerURL = m_manager.ServerURL();
    m_permiteModoDesenvolvedor = carregarRegistro(kPermiteModoDesenvolvedor) == u"1";

    RGPTIPO->SetItemIndex(0);
    // Each opening starts as NF-e. This call sets the label, the visible controls and the length
    // limit, and clears both key edits of what the last opening left.
    rdgTipoDocumentoClick();
    ui::ShowModal(this);
}

edocs::GerenciadorDocumentos TF_Dados_XML_Novo::IdHTTP1() const {
    // The password goes into this copy only, so m_manager stays without it and each fetch reads
    // the current one from the database.
    edocs::ParametrosManager p = m_manager;
    const auto q = AbreConsulta(QStringLiteral("SELECT xelpa_nfe.senha_xml(:CODIGO_EMPRESA) XML_SENHA"),
                                {{QStringLiteral("CODIGO_EMPRESA"), codEmpresa.valor()}});
    p.senha = q->FieldByName(QStringLiteral("XML_SENHA")).AsString();
    if (p.senha.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Senha não configurada!"));
    edocs::GerenciadorDocumentos cliente(std::move(p));
    cliente.tempoLimite = tempoLimite;
    // Keeps the window painting during a long fetch. User input is held back, so a second click on
    // the import button cannot start another import inside the running one.
    cliente.aoEsperar = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return cliente;
}

void TF_Dados_XML_Novo::FormShow() {
    TF_Single_Form5::FormShow();
    if (PodeReceberFoco(edt_ChaveAcesso))
        edt_ChaveAcesso->setFocus();
    // Where the setting permits it, developer mode is already on at each showing, and Ctrl+Shift+M
    // turns it off. Without the permission it is reset to off here.
    vAtivaModoDesenvolvedor = m_permiteModoDesenvolvedor;
    setWindowTitle(vAtivaModoDesenvolvedor ? kTituloDesenvolvedor : kTitulo);
}

void TF_Dados_XML_Novo::FormKeyDown() {
    if (!m_permiteModoDesenvolvedor)
        return;
    vAtivaModoDesenvolvedor = !vAtivaModoDesenvolvedor;
    setWindowTitle(vAtivaModoDesenvolvedor ? kTituloDesenvolvedor : kTitulo);
}

// ------------------------------------------------------------------ the controls

void TF_Dados_XML_Novo::mostraControlesPasta(bool mostra) {
    for (QWidget* w : std::initializer_list<QWidget*>{lblChaveAcesso, edtChaveAcesso, lblCaminhoBackup,
                                                      edtCaminhoBackup, btnCaminhoBackup, btnImportacaoPasta})
        w->setVisible(mostra);
    // The file chooser is the counterpart of the folder controls: exactly one of the two sets is
    // made visible here.
    b_arquivo->setVisible(!mostra);
}

void TF_Dados_XML_Novo::carregaCaminhos() {
    edt_ChaveAcesso->setText(carregarRegistro(kCaminho));
    edtCaminhoBackup->setText(carregarRegistro(kCaminhoBackup));
}

void TF_Dados_XML_Novo::rdgTipoDocumentoClick() {
    if (nfe()) {
        lblComando->setText(QStringLiteral("Chave de Acesso"));
        RGTipoImportacao->setEnabled(false);
        mostraControlesPasta(false);
        // mostraControlesPasta(false) has just made the file chooser visible; an access key has no
        // file to choose, so it is hidden again.
        b_arquivo->hide();
        edt_ChaveAcesso->clear();
        // An access key has 44 characters. The edit is cleared first because QLineEdit cuts
        // existing text down to a new, shorter limit.
        edt_ChaveAcesso->setMaxLength(44);
    } else {
        lblComando->setText(QStringLiteral("Arquivo XML"));
        RGTipoImportacao->setEnabled(true);
        // A file or folder name is not held to a key's length.
        edt_ChaveAcesso->setMaxLength(32767);
        mostraControlesPasta(pasta());
        if (pasta())
            carregaCaminhos();
        else
            edt_ChaveAcesso->clear();
    }
    edtChaveAcesso->clear();
}

void TF_Dados_XML_Novo::RGTipoImportacaoClick() {
    if (pasta()) {
        lblComando->setText(QStringLiteral("Caminho"));
        mostraControlesPasta(true);
        carregaCaminhos();
    } else {
        // The group already stands on "Arquivo" here, so pasta() is false and this call puts back
        // the label and controls of the single-file mode.
        rdgTipoDocumentoClick();
        mostraControlesPasta(false);
        edt_ChaveAcesso->clear();
    }
    edtChaveAcesso->clear();
}

void TF_Dados_XML_Novo::b_arquivoClick() {
    DialogoExportacao d;
    d.filtro = QStringLiteral("xml|*.xml");
    d.abrir = true;
    const QString arquivo = PerguntaArquivo(d);
    // Choosing a file fills the edit but stores nothing; the path is remembered by
    // edt_ChaveAcessoExit when the edit is left.
    if (!arquivo.isEmpty() && !pasta())
        edt_ChaveAcesso->setText(comExtensaoXml(arquivo));
}

void TF_Dados_XML_Novo::btnImportacaoPastaClick() {
    // The chooser starts at the stored folder, not at what is typed in the edit. The chosen one is
    // stored at once, without waiting for the edit to lose focus.
    const QString dir = escolhePasta(QStringLiteral("Selecione uma pasta"), carregarRegistro(kCaminho));
    if (dir.isEmpty())
        return;
    edt_ChaveAcesso->setText(dir);
    salvarRegistro(dir, kCaminho);
}

void TF_Dados_XML_Novo::btnCaminhoBackupClick() {
    const QString dir = escolhePasta(QStringLiteral("Selecione uma pasta"), carregarRegistro(kCaminhoBackup));
    if (dir.isEmpty())
        return;
    edtCaminhoBackup->setText(dir);
    salvarRegistro(dir, kCaminhoBackup);
}

void TF_Dados_XML_Novo::edt_ChaveAcessoExit() {
    // An NF-e key is not remembered, and empty text does not wipe the stored path.
    if (edt_ChaveAcesso->text().isEmpty() || nfe())
        return;
    // Completed before saving, so the stored file name carries its extension. A folder must stay
    // as typed.
    if (!pasta())
        edt_ChaveAcesso->setText(comExtensaoXml(edt_ChaveAcesso->text()));
    salvarRegistro(edt_ChaveAcesso->text(), kCaminho);
}

void TF_Dados_XML_Novo::edtCaminhoBackupExit() {
    if (!edtCaminhoBackup->text().isEmpty() && !nfe())
        salvarRegistro(edtCaminhoBackup->text(), kCaminhoBackup);
}

// ------------------------------------------------------------------ the remembered values

void TF_Dados_XML_Novo::salvarRegistro(const QString& dir, const QString& campo) {
    os::Settings().WriteString(kChaveRegistroImportacaoXml + QLatin1Char('\\') + campo, dir);
}

QString TF_Dados_XML_Novo::carregarRegistro(const QString& campo) const {
    // Remembered values are a convenience: a settings store that cannot be read counts as an
    // absent value and does not stop the dialog from opening. Writing has no such guard, so its
    // errors reach the caller.
    try {
        const os::Settings s;
        const QString chave = kChaveRegistroImportacaoXml + QLatin1Char('\\') + campo;
        return s.ValueExists(chave) ? s.ReadString(chave) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

// Each pair works on the result of the pairs before it, so the order of the table matters. An é
// encoded twice reads "Ã©": the row for "Ã" makes it "A©", and the later row "A©" makes it "e". If
// the row removing "©" came earlier, "A" would be left.
QString TF_Dados_XML_Novo::retiraCaracteres(const QString& retorno) {
    // In this order, every occurrence each time; an empty replacement removes.
    static const std::pair<const char*, const char*> trocas[] = {
        {"Á", "A"},
        {"À", "A"},
        {"Â", "A"},
        {"Ä", "A"},
        {"Ã", "A"},
        {"á", "a"},
        {"à", "a"},
        {"â", "a"},
        {"ä", "a"},
        {"ã", "a"},
        {"É", "E"},
        {"È", "E"},
        {"Ê", "E"},
        {"Ë", "E"},
        {"é", "e"},
        {"è", "e"},
        {"ê", "e"},
        {"ë", "e"},
        {"Í", "I"},
        {"Ì", "I"},
        {"Î", "I"},
        {"Ï", "I"},
        {"í", "i"},
        {"ì", "i"},
        {"î", "i"},
        {"ï", "i"},
        {"Ó", "O"},
        {"Ò", "O"},
        {"Ô", "O"},
        {"Ö", "O"},
        {"Õ", "O"},
        {"ó", "o"},
        {"ò", "o"},
        {"ô", "o"},
        {"ö", "o"},
        {"õ", "o"},
        {"Ú", "U"},
        {"Ù", "U"},
        {"Û", "U"},
        {"Ü", "U"},
        {"ú", "u"},
        {"ù", "u"},
        {"û", "u"},
        {"ü", "u"},
        {"Ç", "C"},
        {"ç", "c"},
        {"ý", "y"},
        {"Ý", "Y"},
        {"%", "e"},
        {"$", "s"},
        {"&", "e"},
        {"#", "e"},
        {"@", "a"},
        {"°", ""},
        {"º", ""},
        {"ª", ""},
        {"^", ""},
        {"~", ""},
        {"´", ""},
        {"`", ""},
        {"Å", "A"},
        {"Æ", "A"},
        {"Ð", "D"},
        {"Ø", "O"},
        {"Þ", "P"},
        {"ß", "B"},
        {"ð", "O"},
        {"ø", "O"},
        {"þ", "P"},
        {"ÿ", "y"},
        // Text encoded twice.
        {"Ã‡Ãƒ", "CA"},
        {"*", ""},
        {"A‡", "C"},
        {"i»¿", ""},
        {"¿", ""},
        {"A§", "C"},
        {"A£", "a"},
        {"‡", ""},
        {"A£o", "ao"},
        {"A©", "e"},
        {"§", ""},
        {"£", ""},
        {"©", ""},
    };
    QString texto = retorno;
    // The comparison is case-sensitive, which is why upper and lower case have separate rows. The
    // literals are UTF-8 bytes and must be decoded before they can match.
    for (const auto& [de, para] : trocas)
        texto.replace(QString::fromUtf8(de), QString::fromUtf8(para));
    return texto;
}

// ------------------------------------------------------------------ the import

void TF_Dados_XML_Novo::B_ImportaClick() {
    const QString informado = edt_ChaveAcesso->text().trimmed();
    if (informado.isEmpty()) {
        aviso(nfe() ? QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!")
              : pasta()
                  ? QStringLiteral("É necessário informar o caminho! Por favor Verifique!")
                  : QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!"));
        return;
    }
    // Folder mode needs three inputs: the folder, already checked above, then the backup folder
    // and the key to find. The first one missing gets the focus and ends the import.
    if (!nfe() && pasta()) {
        auto recusa = [&](QLineEdit* campo, const QString& texto) {
            aviso(texto);
            campo->setFocus();
        };
        if (edtCaminhoBackup->text().trimmed().isEmpty())
            return recusa(edtCaminhoBackup, QStringLiteral("É necessário informar o caminho de backup dos "
                                                           "arquivos! Por favor Verifique!"));
        if (edtChaveAcesso->text().trimmed().isEmpty())
            return recusa(
                edtChaveAcesso,
                QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"));
        // The length is taken from the untrimmed text because procuraNaPasta searches for exactly
        // that text: a key with one trailing space counts 45 and is refused.
        if (edtChaveAcesso->text().size() != 44)
            return recusa(edtChaveAcesso, kInformeChaveValida);
    }
    if (!nfe() && !pasta()) {
        // Repeated here because the import can start without the edit having lost focus, in which
        // case the exit handler has not added the extension yet.
        edt_ChaveAcesso->setText(comExtensaoXml(edt_ChaveAcesso->text()));
        if (!QFileInfo(edt_ChaveAcesso->text()).isFile()) {
            ui::MessageDlg(QStringLiteral("Arquivo Inexistente !"), ui::mtError, ui::mbOK);
            edt_ChaveAcesso->setFocus();
            return;
        }
    }

    // Drops what an earlier attempt may have left, so the null test after importaNFe speaks of
    // this attempt only.
    m_importador.reset();
    if (nfe()) {
        // The key goes to the document manager: only a well-formed one, letters upper case.
        const QString chave = vAtivaModoDesenvolvedor ? edt_ChaveAcesso->text() : informado.toUpper();
        // In developer mode the text is a file name for importaNFe, so it is neither trimmed,
        // upper-cased nor tested as a key.
        if (!vAtivaModoDesenvolvedor && !xml_import::ChaveAcessoValida(chave)) {
            aviso(kInformeChaveValida);
            edt_ChaveAcesso->setFocus();
            return;
        }
        // Has to be set before importaNFe, because inicializaDePara passes m_chave to the
        // importer.
        m_chave = chave;
        importaNFe(chave);
        // Failures leave importaNFe as exceptions. A null importer here means that none exists for
        // the document's generation, and the import ends without a further message.
        if (!m_importador)
            return;
        verificaNFe(chave);
    } else if (!importaCTe()) {
        return;
    }
    // Ownership moves to a local variable, so m_importador is empty while the importer is shown
    // and the object is destroyed when this method ends, even if Mostra throws.
    const std::unique_ptr<ImportadorDocumentoRecebido> importador = std::move(m_importador);
    importador->Mostra();
    edt_ChaveAcesso->setFocus();
}

QByteArray TF_Dados_XML_Novo::leArquivo(const QString& nome) const {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo %1.").arg(nome));
    // The size is checked before the content is read, so the check comes ahead of the memory
    // needed for the whole file.
    xml_import::VerificaTamanhoXml(f.size());
    return f.readAll();
}

void TF_Dados_XML_Novo::VerificaRetorno(const QString& retorno) {
    // Upper-cased so that the markers are found in any case. A reply without the word "exception"
    // is accepted as the document.
    const QString maiusculo = retorno.toUpper();
    if (!maiusculo.contains(QLatin1String("EXCEPTION")))
        return;
    // Tested before the general case because this marker contains "EXCEPTION" too and would
    // otherwise get the generic message.
    if (maiusculo.contains(QLatin1String("ESPDMANNFEHANDLENOTFOUNDEXCEPTION"))) {
        aviso(kMsgNotaNaoEncontrada);
        throw core::Exception(kMsgNotaNaoEncontrada);
    }
    // The two first fields of an error reply are cut off (nothing when the delimiter is absent);
    // the rest is the manager's message.
    QString resto = retorno;
    // With ";" as the delimiter, "EXCEPTION;X;Nota rejeitada" becomes "X;Nota rejeitada" and then
    // "Nota rejeitada". With a single delimiter, only the part before it is cut.
    for (int i = 0; i < 2; ++i)
        if (const qsizetype p = resto.indexOf(delimitador); p >= 0)
            resto = resto.mid(p + delimitador.size());
    throw core::Exception(resto);
}

void TF_Dados_XML_Novo::importaNFe(const QString& chave) {
    try {
        QByteArray texto;
        if (vAtivaModoDesenvolvedor) {
            texto = leArquivo(comExtensaoXml(chave));
        } else {
            // Lives only in this branch, so the wait cursor ends before a message box opens, also
            // when the fetch throws.
            ui::HourGlass ampulheta;
            texto = IdHTTP1().XmlDaNota(chave);
        }
        // Done before the error check and the version test, so all later steps, the importer
        // included, work on the same text without bars.
        texto.replace("|", "");
        VerificaRetorno(QString::fromUtf8(texto));
        // Generation 0 stands for an unsupported layout version and is refused before an importer
        // is created. The first argument can be empty because an NF-e's version is read from the
        // second.
        if (GeracaoDoImportador(TipoXml::NFe, retornaVersao({}, texto)) == 0) {
            aviso(QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do "
                                 "layout da NFe!"));
            core::Abort();
        }
        inicializaDePara(texto, QStringLiteral("NFE"));
    } catch (const std::exception& e) {
        // Any failure drops a half-prepared importer. The exception is passed on after the message
        // so that B_ImportaClick does not go on to verificaNFe.
        m_importador.reset();
        ui::MessageBox(textoDoErro(e), QStringLiteral("Erro ao importar XML"), ui::MB_OK | ui::MB_ICONERROR);
        throw;
    }
}

// Runs after importaNFe because it needs the recipient and issuer that the importer read. Each
// refusal drops the importer and shows its reason; core::Abort then has to leave the method, since
// B_ImportaClick would otherwise go on to use the dropped importer.
void TF_Dados_XML_Novo::verificaNFe(const QString& chave) {
    const QVariantMap empresa{{QStringLiteral("CODIGO_EMPRESA"), codEmpresa.valor()}};
    // The search is limited to the company: the same key entered for another company does not
    // block this import.
    const auto nota =
        AbreConsulta(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA\n"
                                    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                    "   AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO_NFE"),
                     {{QStringLiteral("CODIGO_EMPRESA"), codEmpresa.valor()},
                      {QStringLiteral("CHAVE_ACESSO_NFE"), chave}});
    if (!nota->IsEmpty()) {
        m_importador.reset();
        ui::MessageDlg(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no "
                                      "sistema\n\nDocumento: ") +
                           nota->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString() +
                           QStringLiteral("\nData de Entrada: ") +
                           nota->FieldByName(QStringLiteral("DATA_ENTRADA"))
                               .AsDateTime()
                               .toString(QStringLiteral("dd/MM/yyyy")),
                       ui::mtError, ui::mbOK);
        core::Abort();
    }
    const auto cgc = AbreConsulta(
        QStringLiteral("SELECT CGC FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), empresa);
    // A company without a row gives an empty tax id, which differs from any recipient that has
    // one.
    const QString cgcEmpresa =
        cgc->IsEmpty() ? QString() : cgc->FieldByName(QStringLiteral("CGC")).AsString();
    // Compared as tax ids: the company's may be stored with its marks.
    if (NormalizaDocumento(CNPJDestinatario) != NormalizaDocumento(cgcEmpresa) &&
        identificacao_ambiente_nfe == u"1") {
        // Reached only in environment '1'. With any other value, or none, a recipient that differs
        // from the company is accepted.
        m_importador.reset();
        ui::MessageBox(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."),
                       QStringLiteral("Erro"), ui::MB_OK | ui::MB_ICONERROR);
        core::Abort();
    }
    xml_import::FonteSql fonte;
    const std::optional<xml_import::ParteXml> parte =
        fonte.Parte(core::Chave(), m_importador->CNPJEmitente());
    // The supplier is sought by the issuer's CNPJ. A party that is found but has no supplier code
    // is refused just like an unknown one.
    if (!parte || !parte->codigoFornecedor) {
        m_importador.reset();
        ui::MessageBox(QStringLiteral("Fornecedor não cadastrado"), QStringLiteral("Importação XML"),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        core::Abort();
    }
    m_importador->DefineFornecedor(parte->codigoFornecedor);
}

// Returns false only when no importer exists for the document's generation. In file mode errors
// are shown here and passed on; in folder mode exceptions go to the caller without a message box.
bool TF_Dados_XML_Novo::importaCTe() {
    if (!pasta()) {
        try {
            return inicializaDePara(leArquivo(edt_ChaveAcesso->text()), QStringLiteral("CTE"));
        } catch (const std::exception& e) {
            m_importador.reset();
            ui::MessageBox(textoDoErro(e), QStringLiteral("Erro ao Recuperar XML do Cte! "),
                           ui::MB_OK | ui::MB_ICONERROR);
            throw;
        }
    }
    if (!procuraNaPasta()) {
        aviso(QStringLiteral("Arquivo xml não encontrado!"));
        core::Abort();
    }
    // procuraNaPasta has left the content of the matching file in sXML, so the file is not read
    // again.
    return inicializaDePara(sXML, QStringLiteral("CTE"));
}

bool TF_Dados_XML_Novo::procuraNaPasta() {
    const QString origem = edt_ChaveAcesso->text().trimmed();
    const QString backup = edtCaminhoBackup->text().trimmed();
    const QString chave = edtChaveAcesso->text();
    const QDir dir(origem);
    bool achou = false;
    // In name order: with several matches the last one wins.
    const QStringList nomes =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& nome : nomes) {
        // The key may stand anywhere in the name, and its case must match.
        if (!nome.contains(chave) || !QFileInfo(dir.filePath(nome)).isFile())
            continue;
        // Each match is read as it is met, so an unreadable one ends the search with an exception
        // even if another match follows.
        sXML = leArquivo(dir.filePath(nome));
        // The backup folder is created before the import, so a path that cannot be created shows
        // up now and not when moverXML needs it. An existing folder counts as success.
        if (!QDir().mkpath(backup))
            throw core::Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(backup));
        // The paths are kept apart from the edits, so moverXML still finds the file if the user
        // changes the text afterwards. Without a match these fields are not touched, so callers
        // must go by the result.
        CaminhoChaveAcesso = origem;
        CaminhoChaveAcessoBackup = backup;
        ArquivoEncontrado = nome;
        achou = true;
    }
    return achou;
}

QString TF_Dados_XML_Novo::retornaVersao(const QByteArray& sfile, const QByteArray& retorno) const {
    // The selected kind decides which argument is read; the other one is ignored.
    return nfe() ? VersaoDoDocumento(TipoXml::NFe, retorno) : VersaoDoDocumento(TipoXml::CTe, sfile);
}

std::unique_ptr<ImportadorDocumentoRecebido> TF_Dados_XML_Novo::criaImportador(int geracao) {
    return geracao == 3 ? CriaImportadorXml(this) : CriaImportadorAnterior(geracao, *this);
}

bool TF_Dados_XML_Novo::inicializaDePara(const QByteArray& xml, const QString& sEspecie) {
    // Anything other than "NFE" is treated as a CT-e.
    const TipoXml tipo = sEspecie == u"NFE" ? TipoXml::NFe : TipoXml::CTe;
    const int geracao = GeracaoDoImportador(tipo, VersaoDoDocumento(tipo, xml));
    m_importador = criaImportador(geracao);
    // No importer is a normal outcome here, not an error: the caller gets false and stops.
    if (!m_importador)
        return false;
    // The company's state: the entry tax rules of ICMS are looked up by it.
    m_importador->Define(codEmpresa, xml_import::FonteSql().UfEmpresa(codEmpresa),
                         tipo == TipoXml::NFe ? m_chave : QString(), sEspecie);
    // Comes after Define, which gives the importer its company, state and key. The recipient is
    // copied only after this step, for verificaNFe to compare.
    m_importador->ExecutaWS(xml, sEspecie);
    CNPJDestinatario = m_importador->CNPJDestinatario();
    return true;
}

void TF_Dados_XML_Novo::moverXML() {
    // The radio groups are read at the time of the call, so the move happens only while "CTe" and
    // "Pasta" are still selected.
    if (nfe() || !pasta() || ArquivoEncontrado.isEmpty())
        return;
    const QString origem = QDir(CaminhoChaveAcesso).filePath(ArquivoEncontrado);
    // A source that is already gone ends the method quietly, so a second call after a successful
    // move does nothing.
    if (!QFileInfo(origem).isFile())
        return;
    const QDir destino(CaminhoChaveAcessoBackup);
    const QFileInfo info(ArquivoEncontrado);
    QFile copia;
    // If "a.b.xml" is taken, "a.b (1).xml" is tried, then "a.b (2).xml", until a name is free.
    // completeBaseName keeps the inner dots, so the number stands before the last extension only.
    for (int n = 0;; ++n) {
        const QString nome =
            n == 0 ? ArquivoEncontrado
                   : QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        copia.setFileName(destino.filePath(nome));
        // NewOnly: a file that exists, even one written meanwhile, is never opened for writing.
        if (copia.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Tells the two reasons for a failed open apart: an existing file means the name is taken
        // and the next number is tried, while a missing one means the folder cannot be written.
        // Without this test the loop would never end in the second case.
        if (!copia.exists())
            throw core::Exception(
                QStringLiteral("Não foi possível gravar o arquivo %1.").arg(copia.fileName()));
    }
    // The copy is written from the bytes read by the search, so it holds what was imported even if
    // the source has changed since. The flush brings out write errors still hidden in the buffer,
    // such as a full disk.
    if (copia.write(sXML) != sXML.size() || !copia.flush()) {
        copia.close();
        // An incomplete copy is removed so that it does not pass for a backup or take up the name
        // for the next try.
        copia.remove();
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(copia.fileName()));
    }
    copia.close();
    // Deleting comes last, so a failure at any point leaves the source in place. If only the
    // deletion fails, both files exist and the error names the source.
    if (!QFile::remove(origem))
        throw core::Exception(QStringLiteral("Não foi possível excluir o arquivo %1.").arg(origem));
}

} // namespace xelpa
