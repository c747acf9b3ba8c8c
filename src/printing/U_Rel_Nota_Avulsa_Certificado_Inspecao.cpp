/*
 * Prints the transit guide or the sanitary certificate of one outbound invoice through the layout
 * routine named in the configuration. FormShow loads the company's defaults into the edits;
 * B_VisualizaClick then opens the products query, sizes the page for the layout, opens the printer
 * and runs the routine, which receives this form. The ImprimeTotais methods gather the edits, the
 * running totals and the query's current row into one structure for the closing block, so column,
 * totals and row must be in place before they are called. A document is closed only when its
 * routine ran, and is discarded otherwise.
 */
#include "U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include "ExportacoesImpressao.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/pageprinter/RDprint.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace printing {

namespace {

// The invoice's products grouped for the document; `codigoSif` leads with the product code and
// the inspection number, `data` keeps the issue date. Only an invoiced note ('I') has rows.
QString sqlProdutos(bool codigoSif) {
    // Each variant has one column of its own, and it must appear both in the select list and in
    // GROUP BY: the product code with the inspection number, or the issue date. The other
    // variant's column is not in the result at all, so a layout may read only the one its query
    // provides.
    const QString chave = codigoSif ? QStringLiteral("PROD.CODIGO_PRODUTO || '/' || EMP.SIF") : QString();
    const QString data = codigoSif ? QString() : QStringLiteral("NOTA.DATA_EMISSAO");
    // Joins two lists with a comma and skips an empty side, so the key at the front or the date at
    // the end can be missing without leaving a stray comma in GROUP BY.
    auto lista = [](const QString& a, const QString& b) {
        return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral(", ") + b;
    };
    const QString grupo = lista(
        chave, lista(QStringLiteral("ITEM.DESCRICAO, PROD.DESCRICAO_CERTIFICADO, ITEM.CODIGO_UNIDADE_MEDIDA, "
                                    "EMP.CIDADE, EMP.UF, EMP.ENDERECO, EMP.RAZAO_SOCIAL, "
                                    "EMP.ESTABELECIMENTO_ORIGEM, PROD.ESPECIE_VOLUME, PROD.CODIGO_PRODUTO, "
                                    "NOTA.NOTA_SAIDA, EMP.SIF"),
                     data));
    // The window functions run after the grouping, so they see groups and not items: two groups
    // weighing 100 and 50 each carry PESO_TOTAL 150 and QUANTIDADE_TOTAL 2. The outer query
    // compares the MIN and MAX of each group and prints DIVERSOS when they differ. The LEFT JOIN
    // keeps items without a registered product, which then take their description and volume type
    // from the item itself.
    return QStringLiteral(R"(--GESTÃO VENDAS
SELECT R.*,
       CASE WHEN R.NOTA_INI = R.NOTA_FIM THEN R.NOTA_INI::TEXT ELSE R.NOTA_INI || ' a ' || R.NOTA_FIM END NOTAS,
       CASE WHEN R.CONSIGNATARIO_INI = R.CONSIGNATARIO_FIM THEN R.CONSIGNATARIO_INI ELSE 'DIVERSOS' END CONSIGNATARIO,
       CASE WHEN R.DESTINO_INI = R.DESTINO_FIM THEN R.DESTINO_INI ELSE 'DIVERSOS' END DESTINO,
       CASE WHEN R.ENDERECO_DESTINO_INI = R.ENDERECO_DESTINO_FIM THEN R.ENDERECO_DESTINO_INI ELSE 'DIVERSOS' END
         ENDERECO_DESTINO,
       CASE WHEN R.PRODUTO IS NULL THEN R.VOLUME1 ELSE R.VOLUME2 END NATUREZA_VOLUME
  FROM (SELECT %1COALESCE(PROD.DESCRICAO_CERTIFICADO, ITEM.DESCRICAO) DESCRICAO,
               ITEM.CODIGO_UNIDADE_MEDIDA VOLUME1,
               EMP.CIDADE || ' - ' || EMP.UF PONTO_EMBARQUE,
               EMP.CIDADE,
               EMP.ENDERECO ENDERECO_ORIGEM,
               EMP.RAZAO_SOCIAL REMETENTE,
               COALESCE(MAX(NOTA.MARCA), ' ') MARCA,
               MIN(CLI.RAZAO_SOCIAL) CONSIGNATARIO_INI,
               MAX(CLI.RAZAO_SOCIAL) CONSIGNATARIO_FIM,
               EMP.ESTABELECIMENTO_ORIGEM,
               EMP.RAZAO_SOCIAL EMBARCADOR,
               MIN(CLI.CIDADE || ' - ' || CLI.UF) DESTINO_INI,
               MAX(CLI.CIDADE || ' - ' || CLI.UF) DESTINO_FIM,
               MIN(CONCAT_WS(', ', CLI.ENDERECO, CLI.NUMERO)) ENDERECO_DESTINO_INI,
               MAX(CONCAT_WS(', ', CLI.ENDERECO, CLI.NUMERO)) ENDERECO_DESTINO_FIM,
               MIN(NOTA.NOTA_SAIDA) OVER () NOTA_INI,
               MAX(NOTA.NOTA_SAIDA) OVER () NOTA_FIM,
               SUM(ITEM.QUANTIDADE) QUANTIDADE,
               SUM(ITEM.PESO) PESO,
               %2COUNT(*) OVER () QUANTIDADE_TOTAL,
               SUM(SUM(ITEM.PESO)) OVER () PESO_TOTAL,
               PROD.ESPECIE_VOLUME VOLUME2,
               EMP.SIF,
               PROD.CODIGO_PRODUTO PRODUTO,
               NOTA.NOTA_SAIDA
          FROM XELPA_MAT.NOTA_SAIDA NOTA
          JOIN XELPA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = NOTA.CODIGO_CLIENTE
          JOIN XELPA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NOTA.CODIGO_EMPRESA
          JOIN XELPA_MAT.ITEM_NOTA_SERVICO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN XELPA_VEN.PRODUTO PROD ON PROD.CODIGO_PRODUTO = ITEM.CODIGO_PRODUTO
         WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA AND NOTA.SITUACAO = 'I'
         GROUP BY %3) R
 ORDER BY R.DESCRICAO)")
        .arg(codigoSif ? chave + QStringLiteral(" CODIGO_PRODUTO_SIF, ") : QString(),
             codigoSif ? QString() : QStringLiteral("NOTA.DATA_EMISSAO, "), grupo);
}

// An empty member means the printer keeps its present setting, which is the constructor's value or
// the one left by an earlier print from the same dialog.
struct Geometria {
    std::optional<int> linhas;
    std::optional<int> colunas;
    std::optional<pageprinter::Espacamento> lpp;
    std::optional<pageprinter::Tamanho> fonte;
};

void aplica(const Geometria& g, pageprinter::ImpressoraPaginas& p) {
    if (g.linhas)
        p.TamanhoQteLinhas = *g.linhas;
    if (g.colunas)
        p.TamanhoQteColunas = *g.colunas;
    if (g.lpp)
        p.TamanhoQteLPP = *g.lpp;
    if (g.fonte)
        p.FonteTamanhoPadrao = *g.fonte;
}

using pageprinter::Espacamento;
using pageprinter::Tamanho;
using Layouts = std::vector<std::pair<QStringList, Geometria>>;

// Built once on the first call and kept for the life of the program, so the pointers busca returns
// into it stay valid. Layouts whose page depends on the products, or that need the product check,
// are handled in AplicaGeometriaGuia instead.
const Layouts& geometriasGuia() {
    static const Layouts g{
        {{QStringLiteral("ex_impressao_guia_transito_zantor_para")}, {51, 136, {}, {}}},
        {{QStringLiteral("ex_impressao_guia_transito_cordaine"),
          QStringLiteral("ex_ImpressaoGuiaTransitoCordaineAmblen"),
          QStringLiteral("ex_impressao_guia_transito_cordaine_sephory")},
         {57, 155, Espacamento::Oito, Tamanho::S20cpp}},
        {{QStringLiteral("ex_impressao_guia_transito_amblen")},
         {44, 136, Espacamento::Seis, Tamanho::S20cpp}},
        {{QStringLiteral("ex_impressao_guia_transito_grathon")},
         {64, 160, Espacamento::Oito, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_guia_transito_ulmereth")},
         {51, 136, Espacamento::Seis, Tamanho::S17cpp}},
        {{QStringLiteral("ex_ImpressaoGuiaTransitoYardel")}, {48, 133, Espacamento::Seis, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_guia_transito_nerolia")},
         {64, 133, Espacamento::Oito, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_guia_transito_quenby_druvane")}, {48, 136, {}, {}}},
    };
    return g;
}

// The first entry sets only the 51 lines; columns, spacing and font stay as the printer has them.
const Layouts& geometriasCertificado() {
    static const Layouts g{
        {{QStringLiteral("ex_impressao_certificado_sanitario_pellister"),
          QStringLiteral("ex_impressao_certificado_sanitario_zantor_para")},
         {51, {}, {}, {}}},
        {{QStringLiteral("ex_impressao_certificado_sanitario_cordaine"),
          QStringLiteral("ex_impressao_certificado_sanitario_fenwray"),
          QStringLiteral("ex_impressao_certificado_sanitario_cordaine_sephory"),
          QStringLiteral("ex_ImpressaoCertificadoSanitarioCordaineAmblen"),
          QStringLiteral("ex_impressao_certificado_sanitario_cordaine_calvenor")},
         {57, 155, Espacamento::Oito, Tamanho::S20cpp}},
        {{QStringLiteral("ex_impressao_certificado_sanitario_grathon")},
         {64, 160, Espacamento::Oito, Tamanho::S17cpp}},
        {{QStringLiteral("ex_ImpressaoCertificadoSanitarioYardel")},
         {48, 133, Espacamento::Seis, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_certificado_sanitario_nerolia")},
         {64, 133, Espacamento::Oito, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_certificado_sanitario_quillan")},
         {44, 136, Espacamento::Seis, Tamanho::S17cpp}},
        {{QStringLiteral("ex_impressao_certificado_sanitario_harvenly")},
         {48, 136, Espacamento::Seis, Tamanho::S17cpp}},
    };
    return g;
}

// The match is exact and case-sensitive, and the layout names mix two spellings, so an entry must
// be written just as it is configured. The first group holding the name wins, and nullptr leaves
// the fallback to the caller.
const Geometria* busca(const Layouts& layouts, const QString& nome) {
    for (const auto& [nomes, g] : layouts)
        if (nomes.contains(nome))
            return &g;
    return nullptr;
}

QString configuracao(const char* coluna) {
    return xelpa::BuscaConfig(QString::fromLatin1(coluna)).toString().trimmed();
}

const QString kSemProdutos = QStringLiteral("Não há produtos para imprimir!");

} // namespace

// Several notes may share one fiscal note id; the ordering makes the one with the lowest
// sequential the result. No note gives nullopt, which the caller must test before building the
// dialog.
std::optional<NotaDaGuia> NotaDaNFe(int idNotaFiscal) {
    db::Query q;
    q.SQL().SetText(
        QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA FROM "
                       "XELPA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :ID ORDER BY SEQUENCIAL_NOTA_SAIDA"));
    q.ParamByName(QStringLiteral("ID")).SetValue(idNotaFiscal);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return NotaDaGuia{q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).AsChave(),
                      q.FieldByName(QStringLiteral("NOTA_SAIDA")).AsFloat(),
                      q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger()};
}

// Writes 44 lines by 136 columns first, so a guide without an entry still gets a defined page
// size, and then lets the layout's own geometry override it. comestivel is a callback and not a
// value because it queries the products and may abort the print; only the two layouts tested by
// name call it.
void AplicaGeometriaGuia(const QString& layout, const std::function<int()>& comestivel,
                         pageprinter::ImpressoraPaginas& impressora) {
    impressora.TamanhoQteLinhas = 44;
    impressora.TamanhoQteColunas = 136;
    if (const Geometria* g = busca(geometriasGuia(), layout))
        return aplica(*g, impressora);
    if (layout == u"ex_impressao_guia_transito_quillan")
        return aplica(comestivel() != 0 ? Geometria{63, 140, Espacamento::Oito, Tamanho::S17cpp}
                                        : Geometria{44, 136, Espacamento::Seis, Tamanho::S17cpp},
                      impressora);
    if (layout == u"ex_impressao_guia_transito_harvenly") {
        // The result does not affect this geometry. The call is made for what the callback does
        // besides: it stores the answer in layout_comestivel and aborts when the note has no
        // products.
        comestivel();
        aplica({44, 136, Espacamento::Seis, Tamanho::S17cpp}, impressora);
    }
}

// A layout that is not in the table gets 44 lines and keeps the printer's other settings. Columns
// are not reset here, unlike in AplicaGeometriaGuia.
void AplicaGeometriaCertificado(const QString& layout, pageprinter::ImpressoraPaginas& impressora) {
    const Geometria* g = busca(geometriasCertificado(), layout);
    aplica(g ? *g : Geometria{44, {}, {}, {}}, impressora);
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(const NotaDaGuia& nota,
                                                                                 QWidget* parent)
    : TF_Print_Form(parent)
    , m_nota(nota) {
    setObjectName(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"));
    SetupClient(static_cast<Ui::TF_Rel_Nota_Avulsa_Certificado_Inspecao&>(*this));
    // textEdited fires for the user's typing and not for setText, so writing the upper-case text
    // back does not call the handler again. The comparison skips the rewrite, and the cursor move
    // it causes, when the text is already in upper case.
    for (QLineEdit* e : {edtEstabelecimentoOrigem, edMeioTransporte, edPlaca})
        ui::Connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            if (t != t.toUpper())
                e->setText(t.toUpper());
        });
    edVias->SetDecimals(0);
    edVias->SetShowSeparator(true);
    edVias->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont fixa(QStringLiteral("Courier New"), 8);
    // Makes the system choose another fixed-pitch font where Courier New is not installed, so the
    // columns stay aligned.
    fixa.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(fixa);
    rbGuiaTransito->setAutoExclusive(true);
    rbCertificadoSanitario->setAutoExclusive(true);

    RDprint1 = new pageprinter::TRDprint(this);
    RDprint1->setObjectName(QStringLiteral("RDprint1"));
    RDprint1->UsaGerenciadorImpr = true;
    // Starting values only; the AplicaGeometria functions change them before each document is
    // opened.
    RDprint1->TamanhoQteColunas = 142;
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteLPP = Espacamento::Seis;
    RDprint1->FonteTamanhoPadrao = Tamanho::S17cpp;
    RDprint1->SetJanela(this);

    // The form is each query's parent and destroys it. Only the SQL is set here; the parameters
    // are filled in when a query is about to be opened.
    auto consulta = [this](const char* nome, const QString& sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(nome));
        q->SQL().SetText(sql);
        return q;
    };
    Q_Relatorio = consulta("Q_Relatorio", sqlProdutos(false));
    // Serves as the source of an SQL text: B_VisualizaClick copies it into Q_Relatorio for the
    // layout that needs this grouping, so the rest of the form reads a single query either way.
    Q_RelatorioQuenby = consulta("Q_RelatorioQuenby", sqlProdutos(true));
    Q_Verifica_Imprime_Dados =
        consulta("Q_Verifica_Imprime_Dados",
                 QStringLiteral("SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA FROM "
                                "XELPA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Null parameters fall back to series 1, grade 0 and three copies.
    Q_Parametro_Impressao = consulta(
        "Q_Parametro_Impressao",
        QStringLiteral(
            "/*PRG 6005*/ SELECT COALESCE(SERIE_CERTIFICADO, '1') SERIE, COALESCE(GRAUS_CERTIFICADO, "
            "'0') GRAUS, COALESCE(VIAS_CERTIFICADO, 3) VIAS, INFORMAR_NUMERO_SIF FROM "
            "XELPA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() = default;

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow() {
    TF_Print_Form::FormShow();
    // This query stays open after FormShow because imprimeTotais reads it for each closing block;
    // Q_Parametro_Impressao is closed once its values are in the edits.
    Q_Verifica_Imprime_Dados->Close();
    Q_Verifica_Imprime_Dados->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(m_nota.empresa);
    Q_Verifica_Imprime_Dados->Open();

    Q_Parametro_Impressao->Close();
    Q_Parametro_Impressao->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(m_nota.empresa);
    Q_Parametro_Impressao->Open();
    edSerie->setText(Q_Parametro_Impressao->FieldByName(QStringLiteral("SERIE")).AsString());
    edGrau1->setText(Q_Parametro_Impressao->FieldByName(QStringLiteral("GRAUS")).AsString());
    edVias->setText(Q_Parametro_Impressao->FieldByName(QStringLiteral("VIAS")).AsString());
    const bool informaSif =
        Q_Parametro_Impressao->FieldByName(QStringLiteral("INFORMAR_NUMERO_SIF")).AsInteger() == 1;
    EdtSif->setVisible(informaSif);
    LblSIF->setVisible(informaSif);
    // Cleared even when hidden, since imprimeTotais passes this text on whether or not the field
    // shows, and a number from an earlier showing must not remain.
    EdtSif->clear();
    if (informaSif) {
        // The inspection number of the company the clerk works in.
        db::Query sif;
        sif.SQL().SetText(
            QStringLiteral("SELECT SIF FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"));
        sif.ParamByName(QStringLiteral("EMPRESA")).SetValue(xelpa::EmpresaAtual());
        sif.Open();
        if (!sif.IsEmpty())
            EdtSif->setText(sif.FieldByName(QStringLiteral("SIF")).AsString());
    }
    Q_Parametro_Impressao->Close();

    // The issuing company, as the console's selected document names it.
    db::Query empresa;
    // This is the company of the note, which may differ from the one the clerk works in, so
    // m_sifEmpresa and the number in EdtSif can be different.
    empresa.SQL().SetText(QStringLiteral("SELECT CIDADE || ' - ' || UF CIDADE, RAZAO_SOCIAL, SIF FROM "
                                         "XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"));
    empresa.ParamByName(QStringLiteral("EMPRESA")).SetValue(m_nota.empresa);
    empresa.Open();
    m_cidadeEmpresa = empresa.FieldByName(QStringLiteral("CIDADE")).AsString();
    m_nomeEmpresa = empresa.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    m_sifEmpresa = empresa.FieldByName(QStringLiteral("SIF")).AsString().trimmed();
}

// Shares the whole preview path; passing Sender on is what makes the difference, because Preview
// is switched on only when the sender is B_Visualiza.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_ImprimeClick(QObject* Sender) {
    B_VisualizaClick(Sender);
}

// Runs one document from choice to paper. The order matters: the query must have rows before the
// page is sized, since sizing may ask about the products, and the geometry must be set before
// Abrir starts the document.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(QObject* Sender) {
    if (!rbGuiaTransito->isChecked() && !rbCertificadoSanitario->isChecked()) {
        ui::MessageDlg(QStringLiteral("Informe o tipo de Documento para imprimir!"), ui::mtInformation,
                       ui::mbOK);
        return;
    }
    // One guide layout reads its products grouped by product and inspection number, for both documents.
    if (configuracao("imprime_guia_transito") == u"ex_impressao_guia_transito_amblen")
        Q_Relatorio->SQL().SetText(Q_RelatorioQuenby->SQL().Text());
    // Closed first so that a second print from the same dialog runs the query again with the
    // present SQL and parameter.
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName(QStringLiteral("NOTA_SAIDA")).SetAsChave(m_nota.sequencial);
    Q_Relatorio->Open();
    // Also reached when the note exists but is not invoiced, because the query accepts only
    // situation 'I'.
    if (Q_Relatorio->IsEmpty()) {
        ui::MessageDlg(kSemProdutos, ui::mtError, ui::mbOK);
        ui::Abort();
    }
    RDprint1->OpcoesPreview.Preview = Sender == B_Visualiza;
    const bool guia = rbGuiaTransito->isChecked();
    if (guia)
        AplicaGeometriaGuia(
            configuracao("imprime_guia_transito"),
            [this] { return layout_comestivel = VerificaProdutoComestivelNaoComestivel(); }, *RDprint1);
    else
        AplicaGeometriaCertificado(configuracao("imprime_certificado_inspecao"), *RDprint1);
    // A document the layout did not finish (a refused layout, an error) reaches no paper.
    struct Descarta {
        // The destructor runs on a normal return and on an exception alike. It is declared before
        // Abrir, so it covers the whole life of the document, and after Fechar the Aberto test
        // leaves the finished one alone.
        pageprinter::TRDprint& p;
        ~Descarta() {
            if (p.Aberto())
                p.Descartar();
        }
    } descarta{*RDprint1};
    RDprint1->Abrir();
    // A refused layout returns false, the document stays open and descarta drops it on the way
    // out.
    if (guia ? ExecutaImpressaoGuia() : ExecutaImpressaoCertificado())
        RDprint1->Fechar();
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoGuia() {
    return executa("imprime_guia_transito",
                   QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!"));
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoCertificado() {
    return executa("imprime_certificado_inspecao",
                   QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"));
}

// The configured layout runs only when it is a guide or certificate routine of the module's print
// table; any other name is refused with the document's message.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::executa(const char* coluna, const QString& falha) {
    // Reads the same configuration column that chose the page geometry. An empty name is not
    // looked up, and an entry needs both a routine and the GuiaCertificado type, so a layout of
    // another kind of document cannot run with this form as its argument.
    const QString nome = configuracao(coluna);
    const ExportacaoImpressao* e = nome.isEmpty() ? nullptr : BuscaExportacao(nome);
    if (!e || !e->executa || e->tipo != TipoImpressao::GuiaCertificado) {
        ui::MessageDlg(falha, ui::mtError, ui::mbOK);
        return false;
    }
    ExecutaExportacao(nome, this, RDprint1, m_nota.sequencial);
    return true;
}

// Descending order puts the highest value first, so rows 1 and 0 give 1. A product with no value
// counts as 0, and items without a registered product are dropped by the join; a note made up only
// of those ends in the message and the abort.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel() {
    // Edible first: an invoice that mixes edible and other products counts as edible.
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "/*PRG#8939*/ SELECT DISTINCT COALESCE(PROD.COMESTIVEL, 0) COMESTIVEL FROM XELPA_MAT.NOTA_SAIDA NOTA "
        "JOIN XELPA_MAT.ITEM_NOTA_SERVICO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA "
        "JOIN XELPA_VEN.PRODUTO PROD ON PROD.CODIGO_PRODUTO = ITEM.CODIGO_PRODUTO "
        "WHERE NOTA.NOTA_SAIDA = :NOTA_SAIDA ORDER BY 1 DESC"));
    q.ParamByName(QStringLiteral("NOTA_SAIDA")).SetValue(m_nota.nota);
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg(kSemProdutos, ui::mtError, ui::mbOK);
        ui::Abort();
    }
    return q.FieldByName(QStringLiteral("COMESTIVEL")).AsInteger();
}

// Decides once whether both consignee and destination vary. The two Fim fields are refreshed on
// each call, but while ChecouDiversos is true the answer is kept. Both pairs must differ: a new
// consignee at the same destination leaves ImprimeDiversos false. The Ini fields must therefore be
// filled before the first call.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos() {
    Consignatario_Fim = Q_Relatorio->FieldByName(QStringLiteral("CONSIGNATARIO")).AsString();
    Destino_Fim = Q_Relatorio->FieldByName(QStringLiteral("DESTINO")).AsString();
    if (ChecouDiversos)
        return;
    ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
    ChecouDiversos = true;
}

// Each line break character becomes one space and none is removed, so the text keeps its length:
// "A\r\nB" gives "A", two spaces and "B". The trimmed length counts control characters as blanks,
// since the test is for codes up to that of the space.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& Line) {
    // The positions examined are the first N of the untrimmed text, N its trimmed length.
    qsizetype inicio = 0, fim = Line.size();
    while (inicio < fim && Line[inicio].unicode() <= u' ')
        ++inicio;
    while (fim > inicio && Line[fim - 1].unicode() <= u' ')
        --fim;
    QString r = Line;
    for (qsizetype i = 0; i < fim - inicio; ++i)
        if (r[i] == u'\r' || r[i] == u'\n')
            r[i] = u' ';
    return r;
}

// Gathers what a closing block needs into one structure, so that ImprimeTotaisGuia depends neither
// on the form nor on the database. The document's fields come from the row Q_Relatorio stands on
// at the time of the call, and the edits are read as the user left them.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeTotais(TotaisGuia layout) {
    DadosTotaisGuia d;
    d.coluna = Col;
    d.totalPeso = Total_Peso;
    d.totalQuantidade = Total_Quantidade;
    d.consignatarioIni = Consignatario_Ini;
    d.serie = edSerie->text();
    d.grau1 = edGrau1->text();
    d.grau2 = edGrau2->text();
    d.numeroLacre = edNumeroLacre->text();
    d.meioTransporte = edMeioTransporte->text();
    d.sif = EdtSif->text();
    d.estabelecimentoOrigemDigitado = edtEstabelecimentoOrigem->text();
    d.horaLacre = TessumDateTimeEdit3->time();
    // The conversion drops any fraction of the value.
    d.vias = int(edVias->Value());
    auto campo = [this](const char* nome) {
        return Q_Relatorio->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    d.notas = campo("NOTAS");
    d.pontoEmbarque = campo("PONTO_EMBARQUE");
    d.remetente = campo("REMETENTE");
    d.embarcador = campo("EMBARCADOR");
    d.estabelecimentoOrigem = campo("ESTABELECIMENTO_ORIGEM");
    d.destino = campo("DESTINO");
    d.cidade = campo("CIDADE");
    // Read only for the layout that needs it, because the query grouped by product and inspection
    // number has no DATA_EMISSAO column.
    if (layout == TotaisGuia::GuiaUlmereth)
        d.dataEmissao = Q_Relatorio->FieldByName(QStringLiteral("DATA_EMISSAO")).AsDate();
    d.cidadeEmpresa = m_cidadeEmpresa;
    d.nomeEmpresa = m_nomeEmpresa;
    // This number is the issuing company's, while d.sif above is the text of the edit. An empty
    // number leaves the label alone.
    d.rotuloInspecao = QStringLiteral("S.I.F. ") + m_sifEmpresa;
    d.hoje = QDate::currentDate();
    d.metodoC = xelpa::BuscaConfig(QStringLiteral("calculo_faturamento")).toString() == u"METODO_C";
    // Active is tested first so that the field is never read from a closed query; in that case the
    // company's data is not printed.
    d.dadosEmpresa =
        Q_Verifica_Imprime_Dados->Active() &&
        Q_Verifica_Imprime_Dados->FieldByName(QStringLiteral("IMPRIME_DADOS_CERTIFICADO")).AsInteger() == 1;
    // Holds the answer of VerificaDiversos, so that method must have run before the closing block
    // for the condition to reflect this document.
    d.diversos = ImprimeDiversos;
    ImprimeTotaisGuia(layout, d, *RDprint1);
}

// These methods take no arguments and only name the layout; the data comes from the form's state,
// which the caller must have brought up to date.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoQuenby() {
    imprimeTotais(TotaisGuia::GuiaQuenby);
}
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario() {
    imprimeTotais(TotaisGuia::CertificadoQuenby);
}
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoQuenbyDruvane() {
    imprimeTotais(TotaisGuia::GuiaQuenbyDruvane);
}
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoGrathon() {
    imprimeTotais(TotaisGuia::Grathon);
}
// The certificate uses the same layout value as the guide above, so a change to the Grathon
// positions affects both documents.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioGrathon() {
    imprimeTotais(TotaisGuia::Grathon);
}
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoUlmereth() {
    imprimeTotais(TotaisGuia::GuiaUlmereth);
}

} // namespace printing
