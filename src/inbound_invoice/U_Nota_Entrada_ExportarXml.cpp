/*
 * Writes the stored XML of the ticked invoices of a period into files below a company's base
 * folder. AtualizaDados loads the companies and then the invoices, and a choice in Combo_Empresa
 * or a new date loads the invoices again. B_GravaClick counts the ticks, checks the folder, then
 * walks the list, taking each path from ArquivoXmlExportado and creating the file with gravaNovo.
 * Folder and tax id come from the current row of Q_Empresa, so that query must be positioned on
 * the company whose invoices are listed.
 */
#include "inbound_invoice/U_Nota_Entrada_ExportarXml.h"

#include "framework/ColunasGrade.h"
#include "framework/Rotinas.h"
#include "framework/TextoXml.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "inbound_invoice/MarcasDaLista.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>

namespace xelpa {

// Points to the dialog constructed last, and is null once that one is destroyed.
TF_Nota_Entrada_ExportarXml* F_Nota_Entrada_ExportarXml = nullptr;

namespace {

// The permitted companies with their base folder and tax id, and "<Todas>" without either.
const char* const kSqlEmpresa =
    R"SQL(SELECT 0 CODIGO_EMPRESA, '<Todas>' DESCRICAO, CAST(NULL AS VARCHAR) CAMINHO_BASE,
       CAST(NULL AS VARCHAR) CGC
UNION ALL
SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA::TEXT, 2, '0') || ') ' || E.RAZAO_SOCIAL, PL.CAMINHO_BASE, E.CGC
  FROM XELPA_FIS.EMPRESA E
  LEFT JOIN LATERAL (SELECT L.CAMINHO_BASE FROM XELPA_FIS.PARAMETRO_LIVROS L
                      WHERE L.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND L.CAMINHO_BASE IS NOT NULL LIMIT 1) PL ON TRUE
 WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS)
 ORDER BY 2)SQL";

// The period's invoices whose key has a stored XML, under the register's rules: permitted companies
// and categories, the register's origins, no customer return. The XML itself is read when written.
const char* const kSqlNotas = R"SQL(SELECT 0 "CHECK", N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA,
       MD.CODIGO CODIGO_MODELO_DOCUMENTO, MD.DESCRICAO DESCRICAO_MODELO_DOCUMENTO, N.ESPECIE, N.SERIE,
       N.NOTA_ENTRADA, N.SITUACAO,
       CAST(CASE WHEN NF.EMITENTE = 0 THEN xelpa_nfe.descricao_situacao(NF.SITUACAO, 'NF')
                 ELSE xelpa_nfe.descricao_situacao(N.SITUACAO, 'NE') END AS VARCHAR(255)) DESC_SITUACAO,
       CASE WHEN NF.EMITENTE = 0 THEN xelpa_nfe.descricao_forma_emissao(NF.FORMA_EMISSAO) END DESC_FORMA_EMISSAO,
       N.SEQUENCIAL_CATEGORIA_ENTRADA,
       CASE WHEN F.CGC IS NULL THEN C.CODIGO_CLIENTE ELSE F.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,
       CASE WHEN F.CGC IS NULL THEN C.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END NOME_CLIENTE_FORNECEDOR,
       F.CGC CGC_FORNECEDOR, N.DATA_EMISSAO, N.DATA_ENTRADA, N.VALOR_TOTAL, N.CHAVE_ACESSO_NFE,
       CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL
            THEN NF.USUARIO_CRIACAO || ' - ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') END CRIACAO,
       CASE WHEN N.IMPORTADA = 1 THEN 'Sim' ELSE 'Não' END IMPORTADA_D,
       CASE WHEN H.EVENTO IS NULL THEN NULL WHEN H.EVENTO IN ('1', 'CO') THEN 'Sim/Confirmado' ELSE 'Sim' END MDE,
       xelpa_nfe.descricao_evento_manifesto(H.EVENTO) ULTIMO_EVENTO,
       TP.VALOR VALOR_TITULO, XML.CHAVE
  FROM XELPA_MAT.NOTA_ENTRADA N
  JOIN XELPA_FIS.MDE_XMLNFE XML ON XML.CHAVE = N.CHAVE_ACESSO_NFE
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MD
    ON MD.ID_MODELO_DOCUMENTO_EFD = NVL(N.ID_MODELO_DOCUMENTO_EFD, CAT.ID_MODELO_DOCUMENTO_EFD)
  LEFT JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN XELPA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN LATERAL (SELECT HM.EVENTO FROM XELPA_NFE.HISTORICO_MANIFESTO HM
                      WHERE HM.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE
                      ORDER BY HM.ID_HISTORICO_MANIFESTO DESC LIMIT 1) H ON TRUE
)SQL";

// Starts with AND because it is appended to the text of SqlRegraNotasDoRegistro, which has to
// bring the WHERE and the CODIGO_EMPRESA parameter that abreNotas fills. Both ends of the period
// are included.
const char* const kSqlNotasFim = R"SQL(   AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL
 ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC)SQL";

// The tick is a constant 0 in the select and not a column of a table. CHECK is a reserved word in
// SQL, hence the quotes around it there.
const QString kColunaMarca = QStringLiteral("CHECK");
const QString kInformacao = QStringLiteral("Informação");

// Reads the same palette role that pinta sets, which lets a colour travel from the register's
// check box to the legend and on to the grid rows.
QColor corDe(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

void pinta(QLabel* rotulo, const QColor& cor) {
    QPalette p = rotulo->palette();
    p.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(p);
}

// The base folder as configured, usable only as an absolute path that does not climb out of itself.
bool caminhoBaseValido(const QString& base) {
    // A relative path would depend on the working directory of the process, so it is refused like
    // a blank one.
    if (base.trimmed().isEmpty() || !QDir::isAbsolutePath(base))
        return false;
    // Both kinds of slash separate, and only a whole component counts: "/dados/../xml" is refused,
    // while "/dados/a..b" passes.
    static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
    return !base.split(separadores).contains(QStringLiteral(".."));
}

// Writes the bytes into a file that must not exist yet; false when it existed. A failed write
// leaves no file behind and raises.
bool gravaNovo(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    // NewOnly makes the check and the creation one step, so a file that appears just before is not
    // overwritten. The existence test afterwards only tells that case from a real failure, such as
    // a missing permission.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(caminho))
            return false;
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo \"") + caminho +
                              QStringLiteral("\": ") + arquivo.errorString());
    }
    // The flush belongs to the test: a full disk may show only when the buffer is written out, and
    // the destructor could not report it.
    if (arquivo.write(conteudo) != conteudo.size() || !arquivo.flush()) {
        // Kept before closing and removing, since both can replace the file's error text.
        const QString erro = arquivo.errorString();
        arquivo.close();
        arquivo.remove();
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo \"") + caminho +
                              QStringLiteral("\": ") + erro);
    }
    return true;
}

} // namespace

// Only builds the path and touches no disk. The result is an empty string when the key does not
// have the form of 44 letters or digits, when nothing is left of the tax id, or when the entry
// date is invalid; the caller must test for that. With base "/dados", a normalised tax id of 123
// and an entry on 5 March 2024, the file is "/dados/123/2024-03/NF", followed by the key and
// ".xml".
QString ArquivoXmlExportado(const QString& caminhoBase, const QString& cgc, const QDate& entrada,
                            const QString& chave) {
    static const QRegularExpression chaveValida(QStringLiteral("^[0-9A-Za-z]{44}$"));
    const QString documento = NormalizaDocumento(cgc);
    if (!chaveValida.match(chave).hasMatch() || documento.isEmpty() || !entrada.isValid())
        return {};
    return QDir(caminhoBase)
        .filePath(documento + QLatin1Char('/') + entrada.toString(QStringLiteral("yyyy-MM")) +
                  QStringLiteral("/NF") + chave + QStringLiteral(".xml"));
}

// `lista` is the register that opens the dialog. It supplies the legend colours, the number mask
// and, at each AtualizaDados, the company, so it has to outlive this form.
TF_Nota_Entrada_ExportarXml::TF_Nota_Entrada_ExportarXml(TF_Nota_Entrada_Novo& lista, QWidget* parent)
    : TF_DetailGrid5(parent ? parent : &lista)
    , m_lista(lista) {
    setObjectName(QStringLiteral("F_Nota_Entrada_ExportarXml"));
    Q_Empresa = ConsultaDaTela(this, "Q_Empresa", nullptr, QString::fromUtf8(kSqlEmpresa));
    DS_Empresa = new db::DataSource(this, Q_Empresa);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    Q_Nota_Entrada = CriaConsulta(this, QStringLiteral("Q_Nota_Entrada"),
                                  QString::fromUtf8(kSqlNotas) + SqlRegraNotasDoRegistro() +
                                      QString::fromUtf8(kSqlNotasFim));
    DS_Nota_Entrada = new db::DataSource(this, Q_Nota_Entrada);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));

    SetupClient(static_cast<Ui::TF_Nota_Entrada_ExportarXml&>(*this));
    setWindowTitle(QStringLiteral("Exportar XML"));
    ui::BindDataControls(this);
    // The list only selects existing invoices, so the inherited actions for a new row are hidden
    // and the save button serves as the export button.
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
    B_Grava->setText(QStringLiteral("&Exportar"));
    B_Grava->setToolTip(QStringLiteral("Exportar XML para a Caminho configurado nos Parâmetros Fiscais"));

    // The legend takes the register's state colours.
    const std::pair<QLabel*, QCheckBox*> legenda[] = {
        {lbAbertas, lista.CkbAbertas},         {lbAdvertencias, lista.CkbAdvertencia},
        {lbDivergentes, lista.CkbDivergentes}, {lbCanceladas, lista.CkbCanceladas},
        {lbDenegadas, lista.CkbDenegadas},     {lbFechadas, lista.CkbFechadas},
    };
    // Runs while the register's boxes are at hand; from then on the grid takes its row colours
    // from these labels, so legend and rows agree.
    for (const auto& [rotulo, caixa] : legenda)
        pinta(rotulo, corDe(caixa));

    ui::DBGrid& grade = *view_NotasEntrada;
    grade.SetReadOnly(true);
    grade.SetRowSelect(true);
    const QString mascara = lista.MascaraNumero();
    ColunasGrade(grade, {{.campo = "CHECK", .titulo = " ", .largura = 24, .caixa = true}});
    ColunasNotasDoRegistro(grade);
    // Both stay in the grid though hidden: the drawing code below asks the grid for SITUACAO by
    // its field name.
    ColunasGrade(grade, {{.campo = "SITUACAO", .visivel = false},
                         {.campo = "SEQUENCIAL_NOTA_ENTRADA", .visivel = false}});
    if (!mascara.isEmpty())
        grade.SetColumnFormat(grade.ColumnByField(QStringLiteral("NOTA_ENTRADA")), mascara);
    // Runs for each cell drawn and picks the colour by the state of its row: "C" takes the colour
    // of lbCanceladas, and a state without a label is drawn in black.
    grade.SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        const QString s = view_NotasEntrada->Value(row, QStringLiteral("SITUACAO")).toString();
        const QLabel* rotulo = s == u"D"   ? lbDivergentes
                               : s == u"A" ? lbAbertas
                               : s == u"F" ? lbFechadas
                               : s == u"V" ? lbAdvertencias
                               : s == u"C" ? lbCanceladas
                               : s == u"R" ? lbDenegadas
                                           : nullptr;
        style.foreground = rotulo ? corDe(rotulo) : QColor(Qt::black);
    });
    // The check column: a click on it or the space bar, posted at once.
    LigaMarcacao(grade, kColunaMarca, this, [this] { AlternaMarca(*Q_Nota_Entrada, kColunaMarca); });
    Q_Empresa->AfterScroll += [this](db::DataSet&) {
        Q_EmpresaAfterScroll();
    };
    // Qt emits activated only for a choice made by the user, so setting the key from AtualizaDados
    // does not come back here.
    ui::Connect(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(); });
    // dateChanged also fires when code sets a date, which is why cxButton2Click blocks the signals
    // while it fills both fields.
    for (QDateEdit* d : {DataInicialEd, DataFinalEd})
        ui::Connect(d, &QDateEdit::dateChanged, this, [this] { AtualizaDados(); });
    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    FirstTabField = view_NotasEntrada;
    F_Nota_Entrada_ExportarXml = this;
    resize(1280, 640);
}

TF_Nota_Entrada_ExportarXml::~TF_Nota_Entrada_ExportarXml() {
    // The test keeps a dialog that was constructed later, and has taken over the pointer, from
    // losing it.
    if (F_Nota_Entrada_ExportarXml == this)
        F_Nota_Entrada_ExportarXml = nullptr;
}

void TF_Nota_Entrada_ExportarXml::FormShow() {
    TF_DetailGrid5::FormShow();
    OrganizaBarraFerramentas(ToolBar1);
}

// Loads the invoices of one company, or of all for 0; an invalid value also converts to 0. The
// select returns each row with CHECK at 0, so the ticks are lost with every call. A start date
// after the end date gives an empty list.
void TF_Nota_Entrada_ExportarXml::abreNotas(const QVariant& empresa) {
    db::Query& q = *Q_Nota_Entrada;
    q.Close();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(core::Chave(empresa.toLongLong()));
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(DataInicialEd->date());
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(DataFinalEd->date());
    q.Open();
}

// The companies come first, then the combo, then the invoices, because the later steps rely on the
// earlier ones. Combo and query are both set to the register's company: one shows it, the other
// supplies folder and tax id to the export.
void TF_Nota_Entrada_ExportarXml::AtualizaDados() {
    Q_Empresa->Close();
    Q_Empresa->Open();
    Combo_Empresa->RefreshList();
    // The register's company, also after a change of the period.
    const QVariant empresa = m_lista.EmpresaSelecionada().valor();
    Combo_Empresa->SetKeyValue(empresa);
    Q_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), empresa);
    // Called directly as well, so the folder shown is right even when Locate finds the cursor
    // already on that row.
    Q_EmpresaAfterScroll();
    abreNotas(empresa);
}

// No key counts as 0, the "<Todas>" row. The company query is moved before the invoices are
// loaded, so that the export uses the folder of the company listed.
void TF_Nota_Entrada_ExportarXml::Combo_EmpresaCloseUp() {
    const QVariant empresa = Combo_Empresa->KeyValue().isValid() ? Combo_Empresa->KeyValue() : QVariant(0);
    Q_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), empresa);
    abreNotas(empresa);
}

// Empties the label when there is no company row, so that the folder of an earlier choice does not
// remain on screen.
void TF_Nota_Entrada_ExportarXml::Q_EmpresaAfterScroll() {
    lbCaminho->setText(Q_Empresa->Active() && !Q_Empresa->IsEmpty()
                           ? Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE")).AsString()
                           : QString());
}

void TF_Nota_Entrada_ExportarXml::b_SelecionarTodosClick() {
    MarcaTodos(*Q_Nota_Entrada, kColunaMarca, Marcacao::Todos);
}

void TF_Nota_Entrada_ExportarXml::b_DesmarcarTodosClick() {
    MarcaTodos(*Q_Nota_Entrada, kColunaMarca, Marcacao::Nenhum);
}

void TF_Nota_Entrada_ExportarXml::b_InverterSelecaoClick() {
    MarcaTodos(*Q_Nota_Entrada, kColunaMarca, Marcacao::Inverte);
}

// All questions and checks come before the first file: ticks, configured folder, confirmation,
// form of the path. Each refusal leaves the handler with the ticks untouched. An exception later
// on, inside the loop, leaves the files already written where they are.
void TF_Nota_Entrada_ExportarXml::B_GravaClick() {
    db::Query& q = *Q_Nota_Entrada;
    int marcadas = 0;
    if (q.Active()) {
        // The count goes by loaded rows, so the rest of the list is brought in first.
        q.FetchAll();
        const int check = q.FieldByName(kColunaMarca).Index();
        for (int r = 0; r < q.LoadedRowCount(); ++r)
            marcadas += q.RowValue(r, check).toInt() == 1 ? 1 : 0;
    }
    if (marcadas == 0) {
        ui::MessageBox(QStringLiteral("Não há notas fiscais selecionadas."), kInformacao,
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        ui::Abort();
    }
    const bool temEmpresa = Q_Empresa->Active() && !Q_Empresa->IsEmpty();
    const QString base =
        temEmpresa ? Q_Empresa->FieldByName(QStringLiteral("CAMINHO_BASE")).AsString() : QString();
    const QString cgc = temEmpresa ? Q_Empresa->FieldByName(QStringLiteral("CGC")).AsString() : QString();
    // The "<Todas>" row has a null folder, so an export with all companies listed ends here as
    // well.
    if (base.trimmed().isEmpty()) {
        ui::MessageBox(QStringLiteral("É necessário configurar o Caminho Base na aba \"Importação XML\" dos "
                                      "Parâmetros Fiscais."),
                       kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        ui::Abort();
    }
    if (ui::MessageDlg(QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    // A blank folder was answered above with a hint on where to configure it; this catches a
    // relative one or one with ".." in it.
    if (!caminhoBaseValido(base))
        throw core::Exception(
            QStringLiteral("O Caminho Base configurado nos Parâmetros Fiscais não é uma pasta "
                           "válida: \"") +
            base + QStringLiteral("\""));

    // Both lists are members and would otherwise still hold the paths of an earlier export.
    gravados.clear();
    existentes.clear();
    QStringList recusadas;
    // Needs a name: an unnamed object would be destroyed at the end of this line and not after the
    // loop, which moves the cursor of the query.
    const MantemRegistroAtual mantem(q);
    // Each ticked row ends in one of three lists unless an exception stops the walk. With three
    // ticks, one for a new file, one for a file already there and one with a key of 43 characters,
    // gravados and existentes get one path each and recusadas one invoice number.
    for (q.First(); !q.Eof(); q.Next()) {
        // Read before the tick is cleared. The clearing is done for each row visited, so after a
        // complete walk nothing is ticked and a second export needs a new selection.
        const bool marcada = q.FieldByName(kColunaMarca).AsInteger() == 1;
        q.Edit();
        q.FieldByName(kColunaMarca).SetAsInteger(0);
        q.Post();
        if (!marcada)
            continue;
        const QString chave = q.FieldByName(QStringLiteral("CHAVE")).AsString();
        const QString arquivo =
            ArquivoXmlExportado(base, cgc, q.FieldByName(QStringLiteral("DATA_ENTRADA")).AsDate(), chave);
        if (arquivo.isEmpty()) {
            recusadas << q.FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString();
            continue;
        }
        // The folder is made of tax id and entry month; mkpath creates the missing levels and also
        // succeeds when they all exist.
        const QString pasta = QFileInfo(arquivo).path();
        if (!QDir().mkpath(pasta))
            throw core::Exception(QStringLiteral("Não foi possível criar a pasta \"") + pasta +
                                  QStringLiteral("\"."));
        // Spares reading the XML when the file is already there. gravaNovo decides again on
        // creation, for a file that appears in between, and its false result goes to the same
        // list.
        if (QFileInfo::exists(arquivo)) {
            existentes << arquivo;
            continue;
        }
        // The XML is read one invoice at a time, by key, because the list query leaves the text
        // out.
        const auto xml =
            AbreConsulta(QStringLiteral("SELECT ARQUIVO_XML FROM XELPA_FIS.MDE_XMLNFE WHERE CHAVE = :CHAVE"),
                         {{QStringLiteral("CHAVE"), chave}});
        const QByteArray conteudo =
            xml->IsEmpty() ? QByteArray()
                           : XmlDoTexto(xml->FieldByName(QStringLiteral("ARQUIVO_XML")).AsString());
        (gravaNovo(arquivo, conteudo) ? gravados : existentes) << arquivo;
    }
    QString texto =
        QStringLiteral("Arquivos exportados com sucesso no caminho \"") + base + QStringLiteral("\"!");
    // A file already there is never replaced: the clerk sees which ones were kept.
    if (!existentes.isEmpty())
        texto += QStringLiteral("\n\nArquivos já existentes, mantidos sem alteração:\n") +
                 existentes.join(QLatin1Char('\n'));
    if (!recusadas.isEmpty())
        texto += QStringLiteral("\n\nNotas sem chave de acesso válida, não exportadas: ") +
                 recusadas.join(QStringLiteral(", "));
    ui::MessageBox(texto, kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
}

// ------------------------------------------------------------------ the inbox's button

void TF_Nota_Entrada_Novo::cxButton2Click() {
    // The dialog lives on the stack for the length of the modal call; its destructor then resets
    // F_Nota_Entrada_ExportarXml.
    TF_Nota_Entrada_ExportarXml dialogo(*this);
    const QDate hoje = DataHoraServidor().date();
    for (QDateEdit* d : {dialogo.DataInicialEd, dialogo.DataFinalEd}) {
        // Unblocked, each setDate could run AtualizaDados, the first time with today as the start
        // and the other field's old date as the end. The call after the loop loads once, with both
        // dates in place.
        const QSignalBlocker bloqueio(d);
        d->setDate(hoje);
    }
    dialogo.AtualizaDados();
    ui::ShowModal(&dialogo);
}

} // namespace xelpa
