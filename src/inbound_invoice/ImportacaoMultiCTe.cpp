/*
 * Turns one row of a Multi CT-e list into an inbound invoice and records the outcome on the row
 * itself. Importa clears the row's error text, checks the tax rules and the company's parameters,
 * and only then calls ImportaMultiCTe, which loads the stored XML and hands a filled document to
 * the importer's port. A failure on that road is caught in Importa, written to CTE_LOG_ERROS and
 * answered with an empty key. The category travels between the two methods in the member
 * id_categoria_MultiCTe, so ImportaMultiCTe depends on Importa having set it first.
 */
#include "inbound_invoice/ImportacaoMultiCTe.h"

#include "framework/EntryGridBase.h"
#include "framework/Perguntador.h"
#include "framework/TextoXml.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <optional>

namespace xelpa {

namespace {

const QString kComplementar = QStringLiteral("MULTICTE COMPLEMENTAR");

// The company's own parameters, else those of a company it is a branch of; a row that names a
// category comes before one that does not. The account is the company's, else its head office's.
const char* const kSqlParametroMultiCte = R"SQL(SELECT NVL(P.MULTICTE_CATEGORIA, 0) MULTICTE_CATEGORIA,
       NVL(P.MULTICTE_COMP_CATEGORIA, 0) MULTICTE_COMP_CATEGORIA,
       NVL(P.MULTICTE_CONTA_CONTABIL, 0) MULTICTE_CONTA_CONTABIL,
       NVL(P.MULTICTE_OBJETO_CUSTO, 0) MULTICTE_OBJETO_CUSTO,
       CC.DESCRICAO DESCR_CONTA_CONTABIL_MC, NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO, CC.CONTA,
       OC.DESCRICAO DESCR_OBJETO_CUSTO_MC
  FROM XELPA_VEN.PARAMETROS P
  LEFT JOIN LATERAL (
       SELECT C.DESCRICAO, C.POSSUI_CENTRO_CUSTO, C.CONTA FROM XELPA_FIS.CONTA_CONTABIL C
        WHERE C.CODIGO_CONTA_CONTABIL = P.MULTICTE_CONTA_CONTABIL
          AND (C.CODIGO_EMPRESA = :EMPRESA
               OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM XELPA_FIS.FILIAL F
                                        WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))
        ORDER BY CASE WHEN C.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END
        LIMIT 1) CC ON TRUE
  LEFT JOIN XELPA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = P.MULTICTE_OBJETO_CUSTO
 WHERE P.CODIGO_EMPRESA = :EMPRESA
    OR P.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM XELPA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)
 ORDER BY CASE WHEN NVL(P.MULTICTE_CATEGORIA, 0) <> 0 OR NVL(P.MULTICTE_COMP_CATEGORIA, 0) <> 0 THEN 0 ELSE 1 END,
          CASE WHEN P.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END
 LIMIT 1)SQL";

// A core::Exception gives its own QString message; for other exceptions what() is decoded as
// UTF-8, so accented text survives into the log.
QString textoDoErro(const std::exception& e) {
    const auto* c = dynamic_cast<const core::Exception*>(&e);
    return c ? c->Message() : QString::fromUtf8(e.what());
}

// The batch's asker: every question answered No and nothing shown, as on any road without a
// screen; a refusal raises its text and is kept, so one the import went on from is the row's outcome.
class PerguntadorDoLote : public PerguntadorSemTela {
public:
    void Recusa(const QString& texto, ui::MsgDlgType tipo) override {
        // Kept before the base call, because that call raises and nothing after it would run. A
        // second refusal in the same import replaces the first.
        recusada = texto;
        PerguntadorSemTela::Recusa(texto, tipo);
    }
    // The overload with a title needs the same override; otherwise a refusal raised through it
    // would leave no trace for the row's log.
    void Recusa(const QString& texto, const QString& titulo) override {
        recusada = texto;
        PerguntadorSemTela::Recusa(texto, titulo);
    }

    // Empty optional means that nothing was refused, which is different from a refusal with an
    // empty text.
    std::optional<QString> recusada;
};

} // namespace

// The case of the type is ignored, but the rest must match in full; any other text counts as an
// ordinary CT-e. The answer selects the table, its key column and the entry category, so these
// always agree for a row.
bool LinhaMultiCte::Complementar() const {
    return tipo.toUpper() == kComplementar;
}

LinhaMultiCte LinhaMultiCte::Da(const db::DataSet& lista) {
    LinhaMultiCte l;
    l.tipo = lista.FieldByName(QStringLiteral("TIPO")).AsString();
    // The list delivers the key under this one column name for both kinds of row. For a
    // complementary one the value is later matched against ID_MULTICTE_COMPLEMENTAR.
    l.id = lista.FieldByName(QStringLiteral("ID_ITEM_MULTICTE")).AsChave();
    l.protocolo = lista.FieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).AsString();
    l.chave = lista.FieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).AsString();
    l.emissao = lista.FieldByName(QStringLiteral("CTE_DATA_EMISSAO")).AsDate();
    return l;
}

ParametroMultiCte ParametroMultiCte::Le(core::Chave empresa) {
    // At most one row comes back, and all the values are taken from it, never mixed between
    // companies. Having a category outranks being the company's own: if a branch's row has both
    // categories at 0 and its parent's row has category 7, the parent's row is used, with the
    // parent's account and cost object too.
    const auto q = AbreConsulta(QString::fromUtf8(kSqlParametroMultiCte),
                                {{QStringLiteral("EMPRESA"), empresa.valor()}});
    ParametroMultiCte p;
    // Without a row, existe keeps its default and the keys stay unset, so Importa stops at the
    // missing category.
    if (q->IsEmpty())
        return p;
    p.existe = true;
    p.categoria = q->FieldByName(QStringLiteral("MULTICTE_CATEGORIA")).AsChave();
    p.categoriaComplementar = q->FieldByName(QStringLiteral("MULTICTE_COMP_CATEGORIA")).AsChave();
    p.contaContabil = q->FieldByName(QStringLiteral("MULTICTE_CONTA_CONTABIL")).AsChave();
    p.objetoCusto = q->FieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO")).AsChave();
    p.descricaoConta = q->FieldByName(QStringLiteral("DESCR_CONTA_CONTABIL_MC")).AsString();
    p.possuiCentroCusto = q->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).AsInteger() == 1;
    // Stays empty when the configured account is not found in the chart of the company or of its
    // parent, since the join then yields nulls. Importa tests this text as well as the key for
    // that reason.
    p.conta = q->FieldByName(QStringLiteral("CONTA")).AsString();
    p.descricaoObjetoCusto = q->FieldByName(QStringLiteral("DESCR_OBJETO_CUSTO_MC")).AsString();
    return p;
}

void ImportacaoMultiCTe::GravaLogErroMultiCTE(const LinhaMultiCte& linha, const QString& mensagem) {
    // A row the platform delivered without its protocol is found by its own key.
    const bool porProtocolo = !linha.protocolo.isEmpty();
    // Table and key column both follow from the row's type. They must change together, since a key
    // of one table means nothing in the other.
    const QString tabela = linha.Complementar() ? QStringLiteral("XELPA_VEN.MULTICTE_COMPLEMENTAR")
                                                : QStringLiteral("XELPA_VEN.ITEM_MULTICTE");
    const QString onde = porProtocolo           ? QStringLiteral(" WHERE PROTOCOLO_INTEGRACAO = :CHAVE")
                         : linha.Complementar() ? QStringLiteral(" WHERE ID_MULTICTE_COMPLEMENTAR = :CHAVE")
                                                : QStringLiteral(" WHERE ID_ITEM_MULTICTE = :CHAVE");
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // An empty message is stored as NULL, which is how Importa wipes the text of an earlier
        // attempt. When the protocol is the key, every row of the table that carries it receives
        // the message.
        ExecutaSql(QStringLiteral("UPDATE ") + tabela +
                       QStringLiteral(" SET CTE_LOG_ERROS = :CTE_LOG_ERROS") + onde,
                   {{QStringLiteral("CTE_LOG_ERROS"), mensagem.isEmpty() ? QVariant() : QVariant(mensagem)},
                    {QStringLiteral("CHAVE"),
                     porProtocolo ? QVariant(linha.protocolo) : QVariant(linha.id.valor())}});
    });
}

// Returns the key of the new invoice, or an empty one on failure. Errors of the checks and of the
// import do not reach the caller, so a batch can go on to its next row; errors of the two log
// writes made here do, because they stand outside the try.
core::Chave ImportacaoMultiCTe::Importa(core::Chave empresa, const LinhaMultiCte& linha) {
    GravaLogErroMultiCTE(linha, QString());
    QString falha;
    core::Chave nota;
    try {
        // The checks run from the general to the particular and stop at the first failure, so the
        // row shows one reason at a time.
        if (!invoice_items::VerificaImpostoEntradaAutomatico()) {
            falha = QStringLiteral("É necessário ativar as Regras de Imposto Automático para realizar a "
                                   "importação do Multi Cte");
        } else if (const QVariant inicio = invoice_items::InicioImpostoEntradaAutomatico();
                   !inicio.isNull() && linha.emissao < inicio.toDateTime().date()) {
            // The start day itself is accepted: with rules active from 10 March, a CT-e issued on
            // 9 March is refused and one of 10 March passes. Without a start date there is no
            // lower limit.
            falha = QStringLiteral(
                "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático");
        } else {
            const ParametroMultiCte p = ParametroMultiCte::Le(empresa);
            // A complementary CT-e has no fallback to the ordinary category: if only the ordinary
            // one is configured, the row is refused below.
            id_categoria_MultiCTe = linha.Complementar() ? p.categoriaComplementar : p.categoria;
            // An account or cost object of 0, or not found in the company's chart, is one not configured.
            if (!id_categoria_MultiCTe.valida())
                falha =
                    QStringLiteral("Não foi configurado uma \"Categoria de Entrada\" para a importação do "
                                   "Multi Cte!\rVerifique em: Parâmetros Módulo de Vendas -> Aba \"Multi "
                                   "CTe\" -> \"Categoria CTe\".");
            else if (!p.contaContabil.valida() || p.conta.isEmpty())
                falha =
                    QStringLiteral("Não foi configurado uma \"Conta Contábil\" para a importação do Multi "
                                   "Cte!\rVerifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> "
                                   "Distribuição Financeira -> \"Conta Contábil\".");
            else if (p.possuiCentroCusto && !p.objetoCusto.valida())
                falha =
                    QStringLiteral("Não foi configurado um \"Objeto de Custo\" para a importação do Multi "
                                   "Cte!\rVerifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> "
                                   "Distribuição Financeira -> \"Objeto de Custo\".");
            else
                nota = ImportaMultiCTe(empresa, linha, p);
        }
    } catch (const std::exception& e) {
        // Whatever ImportaMultiCTe throws, including its own refusals about the XML, becomes the
        // row's text here.
        falha = textoDoErro(e);
    }
    if (!falha.isEmpty()) {
        nota = core::Chave();
        GravaLogErroMultiCTE(linha, falha);
    }
    // A valid key does not mean an empty log: ImportaMultiCTe may have stored a refusal that did
    // not stop the import.
    return nota;
}

core::Chave ImportacaoMultiCTe::ImportaMultiCTe(core::Chave empresa, const LinhaMultiCte& linha,
                                                const ParametroMultiCte& p) {
    // The import itself is a function plugged into the port. It is tested first, so nothing is
    // read when no importer is installed.
    const PortaImportador& porta = PortaDoImportador();
    if (!porta.importaMultiCte)
        throw core::Exception(kRecursoIndisponivel);
    const auto xml = AbreConsulta(linha.Complementar()
                                      ? QStringLiteral("SELECT CTE_XML FROM XELPA_VEN.MULTICTE_COMPLEMENTAR "
                                                       "WHERE ID_MULTICTE_COMPLEMENTAR = :ID")
                                      : QStringLiteral("SELECT CTE_XML FROM XELPA_VEN.ITEM_MULTICTE "
                                                       "WHERE ID_ITEM_MULTICTE = :ID"),
                                  {{QStringLiteral("ID"), linha.id.valor()}});
    if (xml->IsEmpty() || xml->FieldByName(QStringLiteral("CTE_XML")).IsNull())
        throw core::Exception(QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + linha.chave +
                              QStringLiteral(" não encontrada!"));
    DocumentoMultiCte d;
    d.empresa = empresa;
    d.xml = XmlDoTexto(xml->FieldByName(QStringLiteral("CTE_XML")).AsString());
    // The version is compared as exact text, so "4.00" and "3.00" pass while "4.0" would not. The
    // check takes place only when the port supplies a version reader.
    if (porta.versao) {
        const QString versao = porta.versao(d.xml, true);
        if (versao != u"4.00" && versao != u"3.00")
            throw core::Exception(
                QStringLiteral(
                    "Erro ao importar XML: Versão de XML não suportada! Apenas permitida versão 4.00 "
                    "do layout da NFe! - Chave de Acesso: ") +
                linha.chave);
    }
    const auto uf =
        AbreConsulta(QStringLiteral("SELECT UF FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"),
                     {{QStringLiteral("EMPRESA"), empresa.valor()}});
    // An unknown company leaves the state empty instead of stopping the import.
    d.ufEmpresa = uf->IsEmpty() ? QString() : uf->FieldByName(QStringLiteral("UF")).AsString();
    d.chave = linha.chave;
    d.emissao = linha.emissao;
    d.categoria = id_categoria_MultiCTe;
    // This is the number held in the account's CONTA text, not the key in p.contaContabil that was
    // used to find it: " 4105 " becomes 4105.
    d.conta = core::Chave(p.conta.trimmed().toLongLong());
    d.objetoCusto = p.objetoCusto;
    d.descricaoConta = p.descricaoConta;
    d.descricaoObjetoCusto = p.descricaoObjetoCusto;

    // Lives on this stack frame while the context holds only its address, so it must outlast the
    // importer's call. It is created per row, so a refusal cannot carry over to the next one.
    PerguntadorDoLote perguntas;
    d.contexto = ContextoRegras{&perguntas, true};
    const core::Chave nota = porta.importaMultiCte(d);
    // A refusal the import went on from is the row's outcome too.
    if (perguntas.recusada)
        GravaLogErroMultiCTE(linha, *perguntas.recusada);
    return nota;
}

} // namespace xelpa
