// The slip homologation record: the snapshot of an account's slip settings, its record while the
// account is being certified and its comparison once certified, and the divergence report.

#include "banking/boleto/HomologacaoBoleto.h"

#include "framework/Perguntador.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/report/Layout.h"
#include "platform/text/Embaralha.h"

namespace boleto {

namespace {

// Where a position of the snapshot comes from.
enum class Origem { Laser, Financeiro, Parametros, Observacao, PostoAgencia, DadosAgencia };

// One source of the snapshot: where its value is read and the label a divergence reports. `coluna`
// is empty for the three origins whose text the run supplies ready made, and `rotulo` is empty as
// well for DadosAgencia, whose labels stand in kRotulosAgencia.
struct Posicao {
    Origem origem;
    const char* coluna; // of the row of its origin
    const char* rotulo;
};

// The snapshot's sources in order; the agency data stands once for its six values (46 to 51).
const Posicao kFontes[] = {
    {Origem::Laser, "NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
    {Origem::Laser, "IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
    {Origem::Laser, "COMPLEMENTO_CEDENTE", "Complemento Cedente"},
    {Origem::Laser, "VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
    {Origem::Laser, "NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
    {Origem::Laser, "TAXA_ADICIONAL", "Taxa Adicional"},
    {Origem::Laser, "PERCENTUAL_MORA_DIARIA", "Mora Diária"},
    {Origem::Laser, "LOCAL_PAGAMENTO", "Local Pagamento"},
    {Origem::Laser, "CARTEIRA", "Carteira"},
    {Origem::Laser, "CARTEIRA_IMPRESSAO", "Carteira Boleto"},
    {Origem::Laser, "ESPECIE_BOLETO", "Espécie Boleto"},
    {Origem::Laser, "NOME_CEDENTE", "Nome Cedente"},
    {Origem::Laser, "IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
    {Origem::Laser, "ENDERECO_CEDENTE", "Endereço Cedente"},
    {Origem::Laser, "IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
    {Origem::Laser, "USO_BANCO_COBRANCA", "Uso Banco"},
    {Origem::Laser, "IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
    {Origem::Laser, "NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
    {Origem::Laser, "ACEITE_COBRANCA", "Aceite"},
    {Origem::Laser, "CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
    {Origem::Laser, "CODIGO_CEDENTE", "Código Cedente"},
    {Origem::Laser, "DIGITO_CEDENTE", "Dígito Cedente"},
    {Origem::Laser, "CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
    {Origem::Laser, "IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
    {Origem::Laser, "SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
    {Origem::Laser, "CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
    {Origem::Laser, "DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
    {Origem::Laser, "TIPO_CONTA", "Tipo Conta"},
    {Origem::Laser, "MULTA", "Multa"},
    {Origem::Laser, "TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
    {Origem::Laser, "COBRANCA_REGISTRADA", "Cobrança Registrada"},
    {Origem::Laser, "TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
    {Origem::Laser, "CIP", "CIP"},
    {Origem::Laser, "BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
    {Origem::Laser, "DIAS_PROTESTO", "Dias Protesto"},
    {Origem::Laser, "CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
    {Origem::Laser, "LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
    {Origem::Laser, "OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
    {Origem::Laser, "CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
    {Origem::Laser, "DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
    {Origem::Laser, "NOME_BENEFICIARIO", "Nome Beneficiário"},
    {Origem::Financeiro, "IMPRIME_COMPROVANTE_ENTREGA", "Imprime Comprovante Entrega"},
    {Origem::Observacao, "", "Observação"},
    {Origem::PostoAgencia, "", "Posto Agência"},
    {Origem::Laser, "SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
    {Origem::Laser, "BANCO_CORRESPONDENTE", "Banco Correspondente"},
    {Origem::DadosAgencia, "", ""},
    {Origem::Parametros, "DESCONTO_ABATIMENTO_BOLETO", "Desconto Abatimento Boleto"},
    {Origem::Laser, "NOSSO_NUMERO_INI", "Início Faixa"},
    {Origem::Laser, "NOSSO_NUMERO_FIM", "Fim Faixa"},
    {Origem::Laser, "PREFIXO_BOLETO", "Prefixo/Código Convenio"},
    {Origem::Laser, "QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
    {Origem::Laser, "FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
};

// The agency data's six values (46 to 51).
const char* const kRotulosAgencia[] = {"Agencia Default",        "Dígito Agência Default",
                                       "Agência Correspondente", "Dígito Agência Correspondente",
                                       "Conta Correspondente",   "Dígito Conta Correspondente"};

// Stands in the place of a setting's label when the two snapshots cannot be compared position by
// position.
const QString kQuantidade = QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE");

// The homologation row of the check in progress (HomologacaoBoletoAtual).
struct HomologacaoAtual {
    // `id`, `conta` and `especie` come from the homologation row. `titulo` does not:
    // ValidarHomologacaoBoleto sets it from the row being printed, before anything is written,
    // because both the history and the divergences record it.
    QVariant id, conta, especie, titulo;
    // `homologado` empty or "0" means the account is still being certified. `chave` is the
    // snapshot as stored, scrambled, and has to be unscrambled before it is split.
    QString homologado, chave, versao;
};

// Finds the homologation row by the pair of account and collection type. Should several rows
// match, the one with the lowest ID is used, so that every print of the pair works on the same
// row.
std::optional<HomologacaoAtual> lerHomologacaoBoleto(const QVariant& conta, const QVariant& especie) {
    auto q = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT H.ID_HOMOLOGACAO_BOLETO, H.HOMOLOGADO, H.CHAVE_BOLETO, H.VERSAO_CHAVE_BOLETO,
       H.ID_ESPECIE_COBRANCA, H.SEQUENCIAL_CONTA_CORRENTE
  FROM XELPA_FIN.HOMOLOGACAO_BOLETO H
 WHERE H.ID_ESPECIE_COBRANCA = CAST(:ESPECIE AS numeric) AND H.SEQUENCIAL_CONTA_CORRENTE = CAST(:CONTA AS numeric)
 ORDER BY H.ID_HOMOLOGACAO_BOLETO LIMIT 1)"),
                                 {{QStringLiteral("ESPECIE"), especie}, {QStringLiteral("CONTA"), conta}});
    // The caller takes this as "not under homologation" and skips the check, so it must stay
    // distinct from a row whose fields are empty.
    if (q->IsEmpty())
        return std::nullopt;
    const auto texto = [&](const char* c) {
        return q->FieldByName(QLatin1String(c)).AsString();
    };
    // The values are copied into the result, as the query is gone once this function returns.
    // `titulo` stays unset here.
    HomologacaoAtual h;
    h.id = q->FieldByName(QStringLiteral("ID_HOMOLOGACAO_BOLETO")).Value();
    h.homologado = texto("HOMOLOGADO");
    h.chave = texto("CHAVE_BOLETO");
    h.versao = texto("VERSAO_CHAVE_BOLETO");
    h.especie = q->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).Value();
    h.conta = q->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).Value();
    return h;
}

// Clears the rows of the current database session and leaves those of other sessions alone.
// inserirDivergencias does not name the SESSAO column, so this filter and the two readers below
// rely on the database filling it.
void apagarDivergenciasHomologacao() {
    xelpa::ExecutaSql(
        QStringLiteral(
            "DELETE FROM XELPA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SESSAO = XELPA.SESSAO_ATUAL()"),
        {});
}

// The snapshot, its date, user and version on the row, and a history row: one unit of work.
void gravarChaveHomologacao(const HomologacaoAtual& h, const QString& embaralhada) {
    bool numero = false;
    // A version that is empty or not a number sets `numero` to false and is stored as 1; a numeric
    // one is written back unchanged, so "3" stays 3.
    const int versao = h.versao.toInt(&numero);
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // One statement does both writes: the UPDATE inside WITH is carried out although the
        // INSERT does not read from it. AGORA supplies a single moment, so the snapshot and its
        // history row bear the same time. An empty HOMOLOGADO becomes '0', which
        // ValidarHomologacaoBoleto reads the same way, and any other value is kept.
        xelpa::ExecutaSql(QStringLiteral(R"(
WITH AGORA AS (SELECT LOCALTIMESTAMP(0) MOMENTO),
     H AS (UPDATE XELPA_FIN.HOMOLOGACAO_BOLETO
              SET CHAVE_BOLETO = :CHAVE, DATA_CHAVE_BOLETO = (SELECT MOMENTO FROM AGORA),
                  USUARIO_CHAVE_BOLETO = SESSION_USER, VERSAO_CHAVE_BOLETO = CAST(:VERSAO AS integer),
                  HOMOLOGADO = CASE WHEN NVL(HOMOLOGADO, '') = '' THEN '0' ELSE HOMOLOGADO END
            WHERE ID_HOMOLOGACAO_BOLETO = CAST(:ID AS numeric))
INSERT INTO XELPA_FIN.HISTORICO_HOMOLOGACAO
  (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER,
   USUARIO, DATA)
SELECT NEXTVAL('XELPA_FIN.SQ_HISTORICO_HOMOLOGACAO'), CAST(:CONTA AS numeric), CAST(:ESPECIE AS numeric), 'B',
       CAST(:TITULO AS numeric), SESSION_USER, MOMENTO
  FROM AGORA)"),
                          {{QStringLiteral("CHAVE"), embaralhada},
                           {QStringLiteral("VERSAO"), numero ? versao : 1},
                           {QStringLiteral("ID"), h.id},
                           {QStringLiteral("CONTA"), h.conta},
                           {QStringLiteral("ESPECIE"), h.especie},
                           {QStringLiteral("TITULO"), h.titulo}});
    });
}

// Stores one row per divergence for ExisteDivergenciaHomologacao and the report to read later. The
// account, type and title are repeated on each row because the report reaches the bank, company
// and type descriptions through them.
void inserirDivergencias(const HomologacaoAtual& h, const std::vector<DivergenciaHomologacao>& divergencias) {
    if (divergencias.empty())
        return;
    // One unit for the whole list, so that a failed insert does not leave a partial list that
    // would pass for the full result.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        for (const DivergenciaHomologacao& d : divergencias)
            xelpa::ExecutaSql(QStringLiteral(R"(
INSERT INTO XELPA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO
  (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO)
VALUES (CAST(:CONTA AS numeric), CAST(:ESPECIE AS numeric), CAST(:TITULO AS numeric), :CAMPO, :ANTIGO, :NOVO))"),
                              {{QStringLiteral("CONTA"), h.conta},
                               {QStringLiteral("ESPECIE"), h.especie},
                               {QStringLiteral("TITULO"), h.titulo},
                               {QStringLiteral("CAMPO"), d.campo},
                               {QStringLiteral("ANTIGO"), d.antigo},
                               {QStringLiteral("NOVO"), d.novo}});
    });
}

} // namespace

// Built once, on the first call, and shared afterwards. The index of a label equals the index of
// its value in a split snapshot: kFontes has 53 entries, of which 52 give one label and the agency
// entry gives six, 58 in all.
const QStringList& RotulosHomologacao() {
    static const QStringList rotulos = [] {
        QStringList r;
        for (const Posicao& p : kFontes) {
            // The agency entry is opened up into its six labels here. It stands at index 46, so
            // its labels take 46 to 51 and "Desconto Abatimento Boleto" follows at 52.
            if (p.origem == Origem::DadosAgencia) {
                for (const char* a : kRotulosAgencia)
                    r << QString::fromUtf8(a);
            } else {
                r << QString::fromUtf8(p.rotulo);
            }
        }
        return r;
    }();
    return rotulos;
}

// Walks kFontes in order and takes one text per entry. That order is part of the stored data: a
// recorded snapshot is later compared by position, so an entry moved, added or removed in kFontes
// makes the snapshots already recorded for certified accounts differ from the current one. A new
// composition therefore needs a version of its own in ValidarHomologacaoBoleto.
QString MontarChaveHomologacao(const FonteHomologacao& fonte) {
    QStringList partes;
    for (const Posicao& p : kFontes) {
        const QString coluna = QString::fromUtf8(p.coluna);
        switch (p.origem) {
        case Origem::Laser:
            partes << fonte.laser.Texto(coluna);
            break;
        case Origem::Financeiro:
            partes << fonte.parametrosFinanceiros.Texto(coluna);
            break;
        case Origem::Parametros:
            partes << fonte.parametros.Texto(coluna);
            break;
        case Origem::Observacao:
            partes << fonte.observacao;
            break;
        case Origem::PostoAgencia:
            partes << fonte.postoAgencia;
            break;
        // Goes in whole. Its own five separators turn this one piece into six values once the text
        // is split, which is how 53 pieces become 58 positions.
        case Origem::DadosAgencia:
            partes << fonte.dadosAgencia;
            break;
        }
    }
    return partes.join(QLatin1Char('|'));
}

// Compares two split snapshots as plain text and pairs each difference with its label. It neither
// reads nor writes the database, so the caller has to store the result.
std::vector<DivergenciaHomologacao> CompararCamposHomologacao(const QStringList& gravada,
                                                              const QStringList& atual) {
    // After a change of length the positions no longer correspond, so no single setting is
    // compared. An empty recorded snapshot, a list of one, against a current one of 58 reports "0"
    // and "57".
    if (gravada.size() != atual.size())
        return {{kQuantidade, QString::number(gravada.size() - 1), QString::number(atual.size() - 1)}};
    std::vector<DivergenciaHomologacao> r;
    const QStringList& rotulos = RotulosHomologacao();
    // Within both lists and the labelled positions.
    const qsizetype n = std::min(gravada.size(), rotulos.size());
    // The texts must match exactly: "2" against "2.00" is a divergence even if the amounts are
    // equal. A difference at index 3, for example, is reported as "Valor Mínimo Boleto". Values
    // past the last label are not compared.
    for (qsizetype i = 0; i < n; ++i)
        if (gravada[i] != atual[i])
            r.push_back({rotulos[i], gravada[i], atual[i]});
    return r;
}

// Takes one of two paths, chosen by the state of the homologation row: record the current snapshot
// while the account is being certified, or compare with the recorded one afterwards. Without a
// current row it returns before the deletion below, so the divergences of the session's previous
// check remain.
void ValidarHomologacaoBoleto(const FonteHomologacao& fonte, bool temLinha, xelpa::Perguntador& perguntador) {
    if (!temLinha)
        return;
    // Comes before the search for the homologation row, so that an account that is not checked
    // does not inherit the divergences of the title printed before it.
    apagarDivergenciasHomologacao();
    // The correspondent account, when the title has one, is the account whose homologation counts;
    // the default account is used otherwise.
    const QVariant conta = fonte.laser.Nulo(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))
                               ? fonte.laser.Valor(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))
                               : fonte.laser.Valor(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"));
    std::optional<HomologacaoAtual> h =
        lerHomologacaoBoleto(conta, fonte.laser.Valor(QStringLiteral("ID_ESPECIE_COBRANCA")));
    if (!h)
        return; // an account without a homologation row is not checked
    // Set before the two paths part, since the history row and the divergence rows both carry it.
    h->titulo = fonte.laser.Valor(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    // An empty version and "0" both count as version 1, the one composition that
    // MontarChaveHomologacao builds.
    const QString versao =
        h->versao.isEmpty() || h->versao == QLatin1String("0") ? QStringLiteral("1") : h->versao;
    // For another version the snapshot stays empty. An account being certified then has an empty
    // snapshot recorded, and a certified one leaves at the version test further down without being
    // compared.
    const QString atual = versao == QLatin1String("1") ? MontarChaveHomologacao(fonte) : QString();
    if (h->homologado.isEmpty() || h->homologado == QLatin1String("0")) {
        // An empty snapshot is stored as it is, not scrambled. That matches the reading below,
        // which does not unscramble an empty one.
        gravarChaveHomologacao(
            *h, atual.isEmpty() ? QString() : text::EmbaralhaTexto(text::ModoEmbaralha::Embaralha, atual));
        // Shown after the snapshot has been written. If the write fails, the error leaves this
        // function and the warning is not shown.
        perguntador.Informa(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"),
                            QStringLiteral(".:: Advertência ::."), ui::MB_ICONWARNING);
        return;
    }
    if (versao != QLatin1String("1"))
        return;
    // The comparison needs the clear text, because its "|" separators mark the positions.
    const QString gravada =
        h->chave.isEmpty() ? QString() : text::EmbaralhaTexto(text::ModoEmbaralha::Desembaralha, h->chave);
    // An empty recorded snapshot is a list of one empty value.
    const QStringList antes =
        gravada.isEmpty() ? QStringList{QString()} : xelpa::SeparaTexto(gravada, QStringLiteral("|"));
    // `atual` cannot be empty at this point: the version is 1, and joining 53 pieces gives at
    // least 52 separators even when all the values are blank.
    const QStringList agora = xelpa::SeparaTexto(atual, QStringLiteral("|"));
    const std::vector<DivergenciaHomologacao> divergencias = CompararCamposHomologacao(antes, agora);
    // Stored before the message below, so that the rows are already there when the user reads it.
    inserirDivergencias(*h, divergencias);
    // Only a change in the number of positions is announced here. Ordinary differences between
    // settings are stored without a message, and the caller learns of them through
    // ExisteDivergenciaHomologacao.
    if (antes.size() != agora.size())
        perguntador.Informa(
            QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
            QStringLiteral(".:: Erro ::."), ui::MB_ICONWARNING);
}

// Tells the caller, after ValidarHomologacaoBoleto, whether there is a report worth showing. An
// ungrouped COUNT returns one row even when nothing matches, so the field is read without a test
// for an empty result.
bool ExisteDivergenciaHomologacao() {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                       "WHERE SESSAO = XELPA.SESSAO_ATUAL()"),
        {});
    return q->FieldByName(QStringLiteral("QTDE")).AsInteger() > 0;
}

namespace {

// The company is reached through the title and the bank through the account's agency. These are
// inner joins, so a divergence is listed only when its account, title, company, type, agency and
// bank all exist. The descriptions repeat on each row, and the page header prints them. Company 3
// appears as "(03)" followed by its name.
const char* const kSqlDivergencias = R"(
SELECT E.ID_ESPECIE_COBRANCA || ' - ' || E.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,
       '(' || LPAD(CAST(EM.CODIGO_EMPRESA AS varchar), 2, '0') || ')' || EM.RAZAO_SOCIAL RAZAO_SOCIAL,
       B.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO,
       A.CODIGO_AGENCIA || ' - ' || A.NOME AGENCIA_DESCRICAO,
       C.NUMERO_CONTA || '-' || C.DIGITO || ' - ' || C.NOME CONTA_DESCRICAO,
       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO
  FROM XELPA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D
  JOIN XELPA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE
  JOIN XELPA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER
  JOIN XELPA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA
  JOIN XELPA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN XELPA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
 WHERE D.SESSAO = XELPA.SESSAO_ATUAL()
 ORDER BY D.CAMPO_ALTERADO)";

// The divergence report over Q_DivergenciaHomologacaoBoleto: the account in the header, one line
// per divergence, the user, the time and the page at the foot.
class RelatorioDivergencia : public report::Report {
public:
    // Builds the whole layout in code. The dataset is kept by address and is not opened here, so
    // it must come with the columns of kSqlDivergencias, which the fields below name.
    explicit RelatorioDivergencia(db::DataSet& divergencias) {
        Name = QStringLiteral("RelDivergenciaHomologacao");
        Title = QStringLiteral("Divergências Homologação Boleto");
        Font = report::DefaultFont();
        Font.setPointSizeF(9);
        DataSet = &divergencias;
        Page.Margins = QMarginsF(10, 10, 10, 10);
        // Read after the margins are set. The title, the last column and the page number take
        // their width or position from it.
        const qreal largura = BandWidth();

        report::Band& cabeca = AddBand(report::BandKind::PageHeader, 46, QStringLiteral("Cabecalho"));
        auto& logo = cabeca.Add<report::Image>();
        logo.SetBounds(0, 0, 40, 18);
        logo.Stretch = logo.KeepAspect = true;
        // The logo is fetched when printing starts, not while the layout is built. The handler
        // holds a reference to the image component, which therefore has to live as long as the
        // report.
        BeforePrint += [&logo](report::Report&) {
            try {
                logo.Picture = xelpa::LogotipoEmpresa();
            } catch (const std::exception&) {
                logo.Picture = QImage(); // a logo that cannot be read is left out
            }
        };
        auto& titulo = texto(cabeca, 45, 2, largura - 45, Title, 13, true);
        titulo.Alignment = Qt::AlignHCenter | Qt::AlignTop;
        const char* const linhas[][2] = {{"Empresa:", "RAZAO_SOCIAL"},
                                         {"Banco:", "BANCO_DESCRICAO"},
                                         {"Agência:", "AGENCIA_DESCRICAO"},
                                         {"Conta Corrente:", "CONTA_DESCRICAO"},
                                         {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
        // The five lines start at 19, just below the logo, which ends at 18. With steps of 4.6 the
        // last one starts at 37.4, inside the band's height of 46.
        qreal y = 19;
        for (const auto& l : linhas) {
            texto(cabeca, 0, y, 38, QString::fromUtf8(l[0]), 9, true).Alignment =
                Qt::AlignRight | Qt::AlignTop;
            campo(cabeca, 40, y, largura - 40, l[1]);
            y += 4.6;
        }
        report::Band& colunas = AddBand(report::BandKind::ColumnHeader, 6, QStringLiteral("Colunas"));
        colunas.FrameBottom = true;
        texto(colunas, 0, 1, 60, QStringLiteral("Campo Alterado"), 9, true);
        texto(colunas, 62, 1, 63, QStringLiteral("Valor Antigo"), 9, true);
        texto(colunas, 127, 1, largura - 127, QStringLiteral("Valor Novo"), 9, true);

        report::Band& detalhe = AddBand(report::BandKind::Detail, 5, QStringLiteral("Detalhe"));
        // The same positions and widths as the column titles above, with a gap of 2 between
        // columns: 0 to 60, 62 to 125, and 127 to the right edge. Change both places together.
        for (const auto& [x, w, nome] :
             {std::tuple{0.0, 60.0, "CAMPO_ALTERADO"}, std::tuple{62.0, 63.0, "VALOR_ANTIGO"},
              std::tuple{127.0, largura - 127, "VALOR_NOVO"}}) {
            // Unlike the header fields, these are set to wrap and stretch, since a setting such as
            // an address or the observation can be longer than its column.
            auto& t = campo(detalhe, x, 0.5, w, nome);
            t.WordWrap = t.Stretch = true;
        }

        report::Band& pe = AddBand(report::BandKind::PageFooter, 8, QStringLiteral("Rodape"));
        pe.FrameTop = true;
        texto(pe, 0, 1.5, 45, QStringLiteral("TRAMONEL Software"), 8);
        texto(pe, 50, 1.5, 60, QStringLiteral("Usuário: ") + xelpa::UsuarioAtual(), 8);
        auto& emissao = pe.Add<report::SysData>();
        emissao.SetBounds(112, 1.5, 50, 4);
        emissao.Data = report::SysDataKind::DateTime;
        emissao.Text = QStringLiteral("Emissão: ");
        emissao.Font.setPointSizeF(8);
        auto& pagina = pe.Add<report::SysData>();
        // Starts 25 before the right edge and is 25 wide, so the right-aligned page number ends at
        // the edge.
        pagina.SetBounds(largura - 25, 1.5, 25, 4);
        pagina.Data = report::SysDataKind::PageNumber;
        pagina.Text = QStringLiteral("Página: ");
        pagina.Alignment = Qt::AlignRight | Qt::AlignTop;
        pagina.Font.setPointSizeF(8);
    }

private:
    static report::Label& texto(report::Band& b, qreal x, qreal y, qreal w, const QString& caption,
                                qreal pontos = 9, bool negrito = false) {
        return report::AddLabel(b, x, y, w, caption, pontos, negrito);
    }
    static report::DBText& campo(report::Band& b, qreal x, qreal y, qreal w, const char* nome) {
        return report::AddDBText(b, x, y, w, QString::fromUtf8(nome), 9);
    }
};

} // namespace

// The caller owns the query and must keep it alive for as long as a report built on it is in use.
std::unique_ptr<db::Query> AbreDivergenciasHomologacao() {
    return xelpa::AbreConsulta(QString::fromUtf8(kSqlDivergencias), {});
}

std::unique_ptr<report::Report> CriaRelatorioDivergenciaHomologacao(db::DataSet& divergencias) {
    return std::make_unique<RelatorioDivergencia>(divergencias);
}

// Run it in the database session that made the check, as the rows are selected by session.
void Pr_ImprimeDivergenciaHomologacao() {
    auto divergencias = AbreDivergenciasHomologacao();
    divergencias->setObjectName(QStringLiteral("Q_DivergenciaHomologacaoBoleto"));
    // The report holds the address of the query, so the query is declared first and is destroyed
    // after it. Both end with this function, so Preview must have finished with the report when it
    // returns.
    auto relatorio = CriaRelatorioDivergenciaHomologacao(*divergencias);
    xelpa::Preview(*relatorio);
}

} // namespace boleto
