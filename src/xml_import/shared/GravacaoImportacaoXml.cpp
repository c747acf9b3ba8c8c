/*
 * Checks an imported fiscal XML document and saves it as an entry invoice in one unit of work.
 * B_GravaClick runs verifica first, which refuses bad input and also fills the state the writes
 * read: m_nfe, m_categoria, m_grupos, the party's code and m_itens. The header is inserted next,
 * because the linked orders, reports, items and references carry its key. Up to the commit a
 * failure rolls the unit back and leaves as an exception; after it, aposCommit collects failures
 * in ResultadoGravacao, since the invoice already exists. Importer generations differ through
 * m_regras, and the screen takes part through optional callbacks.
 */
#include "xml_import/shared/GravacaoImportacaoXml.h"

#include "framework/C_Global_Form.h"
#include "framework/TextoXml.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "inbound_invoice/VerificacaoCabecalho.h"
#include "platform/core/Exception.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/shared/GravacaoItensXml.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QScopeGuard>

namespace xml_import {
namespace {

const QString kInformacao = QStringLiteral(".:: Informação ::.");
// Also the mark aposCommit looks for in a batch: a reason that already begins with this text is
// passed on as it is, so a rule that words its own reason has to start with exactly these
// characters.
const QString kInconsistencias = QStringLiteral("Multi CTe importado com inconsistências.");
const QString kTransacaoAlheia = QStringLiteral(
    "A importação não pode ser gravada dentro de uma transação aberta fora de uma unidade de trabalho.");

using core::Decimal;
using core::RoundingMode;

// The failure is the database connection's (SQLSTATE class 08): nothing else reaches it either.
bool ConexaoPerdida(const core::Exception& e) {
    // The class is the first two characters of the state, so 08001 and 08006 both match. An
    // exception of another type gives a null cast and counts as not being the connection's.
    const auto* banco = dynamic_cast<const db::DatabaseError*>(&e);
    return banco && banco->SqlState().startsWith(QLatin1String("08"));
}

// Both arguments are evaluated at the call, so `valor` must be computable even when the flag is
// going to discard it.
QVariant Nulo(bool nulo, const QVariant& valor) {
    return nulo ? QVariant() : valor;
}

// Blanks are not empty: a text of one space is bound as it is, so a caller that wants it as Null
// trims first, as gravaDocumentosReferenciados does with the access key.
QVariant TextoOuNulo(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A code written as a number (leading zeros and blanks dropped); the text trimmed when it is none.
QString ComoNumero(const QString& codigo) {
    // " 0012 " becomes "12" and "A12" stays "A12". An empty text, or digits too long for 64 bits,
    // fails the conversion and comes back trimmed. This lets the same code typed with and without
    // leading zeros compare as equal texts.
    const QString t = codigo.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QString::number(n) : t;
}

} // namespace

// Ties go to the even cent: 0.125 gives 0.12 and 0.135 gives 0.14. The checks here apply it to
// finished sums, to both sides of a comparison, and not row by row.
Decimal Centavos(const Decimal& v) {
    return v.Rescale(2, RoundingMode::HalfEven);
}

// The model's id is looked up by `especie`, and with no matching row it keeps the default of the
// member. The kind that is written comes from `especie` itself and not from the table: 55 or NFe
// gives NFe, 57 or CTe gives CTe, and whatever else gives NF.
ModeloGravacao ModeloGravacao::Do(const QString& especie, core::Chave empresa) {
    ModeloGravacao m;
    auto q =
        xelpa::AbreConsultaPreparada(QStringLiteral("SELECT ID_MODELO_DOCUMENTO_EFD, CODIGO FROM "
                                                    "xelpa_fis.modelo_documento_efd WHERE codigo = :codigo"),
                                     {{QStringLiteral("codigo"), especie}});
    // Taken from the row found and not from the argument, so a code the table does not hold is
    // empty here and skips the read of the company's parameters below.
    const QString codigo = q->Eof() ? QString() : q->Fields(1).AsString();
    if (!q->Eof())
        m.idModelo = q->Fields(0).Value();
    if (codigo == QLatin1String("06") || codigo == QLatin1String("28") || codigo == QLatin1String("29")) {
        auto p = xelpa::AbreConsultaPreparada(
            QStringLiteral("SELECT codigo_tipo_ligacao, codigo_grupo_tensao FROM "
                           "xelpa_mat.parametro_materiais WHERE codigo_empresa = "
                           ":codigo_empresa"),
            {{QStringLiteral("codigo_empresa"), ChaveComoNumero(empresa)}});
        // A company without a parameter row leaves both values at their defaults; the invoice is
        // still written.
        if (!p->Eof()) {
            m.tipoLigacao = p->Fields(0).Value();
            m.grupoTensao = p->Fields(1).Value();
        }
    }
    m.especie = QStringLiteral("NF");
    if (especie == QLatin1String("55") || especie == QLatin1String("NFe"))
        m.especie = QStringLiteral("NFe");
    else if (especie == QLatin1String("57") || especie == QLatin1String("CTe"))
        m.especie = QStringLiteral("CTe");
    return m;
}

// For an NFe, a modFrete of "0" gives C and other text gives F. A document that is not an NFe
// gives C without its XML being looked at.
QString ModeloGravacao::TipoFrete(bool nfe, const DocumentoXml& documento) {
    return nfe && Texto(documento.Info(), {"transp", "modFrete"}) != QLatin1String("0") ? QStringLiteral("F")
                                                                                        : QStringLiteral("C");
}

ModoReplicacao::ModoReplicacao() {
    // If this statement fails the constructor throws, and the destructor of an object that was not
    // fully built does not run: no disable is sent for a mode that was not enabled.
    xelpa::ExecutaSqlPreparada(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()"));
}

ModoReplicacao::~ModoReplicacao() {
    // After a failed statement the transaction refuses every other one; its rollback ends the mode
    // then, since the mode lives only as long as the transaction.
    try {
        // Destructors are noexcept by default, so an exception let out of here would end the
        // program. It would also hide the failure that is unwinding the stack.
        xelpa::ExecutaSqlPreparada(QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"));
    } catch (const core::Exception&) {
    }
}

// The lambda keeps a reference to the importer, which therefore has to outlive this object. The
// direct purchase orders are verified before the three distributions are generated: by purchase
// order, by multi CT-e and by freight. The other constructor assigns no such step, and verifica
// skips it when it is empty.
GravacaoImportacaoXml::GravacaoImportacaoXml(ImportadorXml& importador)
    : GravacaoImportacaoXml(ImportacaoGravada(importador), RegrasGravacao()) {
    geraDistribuicoes = [&importador] {
        importador.Ordens().verificaOrdemCompraDireta();
        DistribuicaoCustoXml& d = importador.Distribuicao();
        d.geraDistribuicaoOrdemCompra();
        d.geraDistribuicaoMultiCte();
        d.geraDistribuicaoFrete();
    };
}

// The items step is a replaceable callback with a default that writes what verifica prepared;
// before verifica has run m_itens is null and the default writes nothing. The lambda holds `this`,
// so the object must stay at its address once it is built.
GravacaoImportacaoXml::GravacaoImportacaoXml(const ImportacaoGravada& importacao, RegrasGravacao regras)
    : m_imp(importacao)
    , m_regras(std::move(regras)) {
    etapaItens = [this](core::Chave nota) {
        if (m_itens)
            m_itens->Grava(nota);
    };
}

// Defined here, where the header of GravacaoItensXml is included, because destroying m_itens needs
// the complete type.
GravacaoImportacaoXml::~GravacaoImportacaoXml() = default;

// The field is focused before the refusal is handed on, because the refusal may leave by
// exception. Controls are named by the date and category refusals of VerificaCabecalho; the others
// pass an empty name and move no focus.
void GravacaoImportacaoXml::para(const QString& mensagem, const QString& controle) {
    if (m_imp.contexto.NaTela() && foca && !controle.isEmpty())
        foca(controle);
    m_imp.recusa(m_regras.prefixo + mensagem, kInformacao);
}

// Does not return: both paths throw. resolveParte relies on this when it reads its optional right
// after the call. A generation's textoFalha replaces the whole message, document number included,
// and not just its tail.
void GravacaoImportacaoXml::falha(const QString& texto) const {
    if (m_regras.textoFalha)
        throw core::Exception(m_regras.textoFalha(texto));
    throw core::Exception(QStringLiteral("Erro ao importar nota ") + m_imp.Cabecalho().numeroNota +
                          QStringLiteral(" - ") + texto);
}

// Reads the category from its key and not from m_categoria, so the answer does not depend on
// verifica having run.
bool GravacaoImportacaoXml::verificaCategoriaObrigaOrdemCompra(core::Chave categoria) {
    return CategoriaGravacao::Le(categoria).obrigatorioOrdemCompra == 1;
}

// ------------------------------------------------------------------ the checks

void GravacaoImportacaoXml::VerificaCabecalho(
    const TelaGravacao& tela, core::Chave empresa, const core::Decimal& valorTotal,
    const std::function<void(const QString&, const QString&)>& para) {
    // The order decides which refusal the clerk meets first: company, total, entry date, issue
    // date, category. How a refusal ends is up to the `para` received; if it returns, the checks
    // that follow still run and may refuse again.
    xelpa::FonteCabecalhoBanco fonte;
    if (const QString recusa = xelpa::RecusaEmpresa(fonte, empresa.valor()); !recusa.isEmpty())
        para(recusa, {});
    if (const QString recusa = xelpa::RecusaTotal(valorTotal); !recusa.isEmpty())
        para(recusa, {});
    // Read once, so that both dates are measured against the same day even if midnight passes in
    // between. Today itself is accepted for either date; tomorrow is refused.
    const QDate hoje = QDate::currentDate();
    if (!tela.dataEntrada.isValid())
        para(QStringLiteral("Operação não realizada! Data Entrada deve ser informada"),
             QStringLiteral("edt_Data"));
    // An invalid QDate sorts before every valid one, so this comparison cannot catch a missing
    // date; the test before it does.
    if (tela.dataEntrada > hoje)
        para(QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual."),
             QStringLiteral("edt_Data"));
    if (!tela.dataEmissao.isValid() || tela.dataEmissao > hoje)
        para(QStringLiteral("Operação não realizada! Data Emissão não pode ser superior a data atual ou Data "
                            "Emissão não informada."),
             QStringLiteral("edt_DataEmi"));
    if (!tela.categoria.valida())
        para(QStringLiteral("Operação não realizada! Categoria de Entrada deve ser informada."),
             QStringLiteral("edt_CategoriaEntrada"));
}

// The order of the steps matters. The category is handed to the import before the header checks,
// m_categoria and m_grupos are loaded before the checks that consult them, the distributions are
// generated before they are compared with the items, and the party is resolved before the items
// are prepared. An invalid category is not handed over; VerificaCabecalho refuses it.
void GravacaoImportacaoXml::verifica(const TelaGravacao& tela) {
    if (tela.categoria.valida())
        m_imp.DefineCategoria(tela.categoria);
    VerificaCabecalho(tela, m_imp.CodigoEmpresa, m_imp.Cabecalho().valorTotal,
                      [this](const QString& mensagem, const QString& controle) { para(mensagem, controle); });

    // Exact text: whatever is not "NFe" takes the other path, which changes the CFOP rule, the
    // check of the referenced documents and, where the generation does not go by the category,
    // whether the invoice is a service.
    m_nfe = m_imp.vTipoDocumentoXML == QLatin1String("NFe");
    m_categoria = CategoriaGravacao::Le(tela.categoria);
    // The older generations have none of the side groups.
    m_grupos = m_regras.gruposDaCategoria
                   ? GruposGravacao::Da(m_categoria, m_nfe, tela.dataEntrada,
                                        xelpa::BuscaConfig(QStringLiteral("INICIO_NOVA_DEV_FINANCEIRA")))
                   : GruposGravacao();

    if (m_grupos.ordemCompra && m_categoria.obrigatorioOrdemCompra == 1 &&
        m_imp.RxMemoryOrdemCompra.IsEmpty())
        para(QStringLiteral("Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria "
                            "Informada é Obrigatório."));
    if (m_grupos.contrato) {
        if (!ChaveDoCampo(tela.contrato).valida())
            para(QStringLiteral("Operação não realizada! Contrato de Despesa deve ser preenchido, pois na "
                                "Categoria Informada é Obrigatório."));
        // A due date equal to the entry date passes: entry on the 10th with a due date on the 10th
        // is accepted, entry on the 11th is not. A missing due date passes too and is written as
        // Null by insereNotaEntrada.
        if (tela.vencimentoParcela.isValid() && tela.vencimentoParcela < tela.dataEntrada)
            para(QStringLiteral(
                "Operação não realizada! A data de entrada da nota não pode ser maior que a data "
                "de vencimento da parcela do título do contrato"));
    }
    // A null pointer means the import brought no such list, and then the requirement is not
    // applied. gravaOrdensCompraAnimais makes the same test before it writes, and the occurrence
    // reports follow the same pattern.
    if (m_grupos.ordemCompraAnimais && m_imp.RxMemoryOcAnimais && m_imp.RxMemoryOcAnimais->IsEmpty())
        para(QStringLiteral(
            "Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na "
            "Categoria Informada é Obrigatório."));
    if (m_grupos.boletim && m_imp.RxMemoryBO && m_imp.RxMemoryBO->IsEmpty())
        para(QStringLiteral("Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na "
                            "Categoria Informada é Obrigatório."));
    // The conditions are in this order so that the clerk is asked only when there is a payable and
    // its supplier differs from the one the document was loaded with. Answering yes lets the save
    // go on; answering no turns into a refusal.
    db::MemDataSet& titulos = m_imp.RxMTitulos;
    if (m_regras.gruposDaCategoria && !titulos.IsEmpty() &&
        titulos.FieldByName(QStringLiteral("Fornecedor")).AsChave() != m_imp.fornecedorDaCarga &&
        !m_imp.pergunta(
            QStringLiteral("O Fornecedor informado no Título a Pagar é diferente do Fornecedor da "
                           "Nota de Entrada.\rDeseja realmente importar a nota, sendo o fornecedor "
                           "do título diferente do fornecedor da nota?")))
        para(QStringLiteral("Operação não realizada!"));

    // Every referenced key has to lead to a known invoice, and that invoice has to be finished: an
    // entry in situation F or an outgoing one in situation I. These refusals go straight to
    // m_imp.recusa, so they carry neither the generation's prefix nor a focus.
    if (!m_nfe && m_regras.gruposDaCategoria) {
        FonteSql fonte;
        const QString docs = QStringLiteral("\"Documentos Referenciados\"");
        db::MemDataSet& refs = m_imp.RxMemoryDocRelacionados;
        for (refs.First(); !refs.Eof(); refs.Next()) {
            const QString chave = refs.FieldByName(QStringLiteral("chaveacesso")).AsString();
            const std::optional<NotaReferenciada> n = fonte.NotaDaChave(chave, m_imp.CodigoEmpresa);
            // `inicio` doubles as the verdict: while it stays empty the document is accepted and
            // `fim` is not used.
            QString inicio, fim;
            if (!n) {
                inicio =
                    QStringLiteral("Atenção! Não foi encontrada a Nota de Entrada ou Saída correspondente a "
                                   "Nota informada em ") +
                    docs + QStringLiteral("!");
                fim = QStringLiteral("É necessário lança-la primeiro.");
            } else if (n->tipoDoc == QLatin1String("Entrada") && n->situacao != QLatin1String("F")) {
                inicio = QStringLiteral("Atenção! A Nota de Entrada correspondente a Nota informada em ") +
                         docs + QStringLiteral(" não está \"FECHADA\"!");
                fim = QStringLiteral("É necessário fechar essa nota primeiro.");
            } else if (n->tipoDoc == QLatin1String("Saida") && n->situacao != QLatin1String("I")) {
                inicio = QStringLiteral("Atenção! A Nota de Saida correspondente a Nota informada em ") +
                         docs + QStringLiteral(" não está \"AUTORIZADA\"!");
                fim = QStringLiteral("É necessário verificar a situação da nota primeiro.");
            }
            if (!inicio.isEmpty())
                m_imp.recusa(inicio + QStringLiteral("\rChave de acesso: ") + chave + QLatin1Char('\r') + fim,
                             ui::mtError);
        }
    }

    // This step posts what is still being edited in the items and in the distribution, so it comes
    // before the generation and the comparison that read those rows.
    verificaItens();
    if (geraDistribuicoes)
        geraDistribuicoes();
    verificaDistribuicao();
    verificaTitulos();
    resolveParte();
    // The items grouped, checked and their credits decided before the unit opens: a refusal shows no
    // dialog while the unit holds writes.
    m_itens = std::make_unique<GravacaoItensXml>(m_imp, m_categoria, m_nfe, m_regras);
    try {
        m_itens->Prepara(tela.dataEntrada);
    } catch (const core::EAbort&) {
        // An abort goes through unchanged, without the document's number being put in front of it;
        // its handler stands before the general one so that it is tried first.
        throw;
    } catch (const core::Exception& e) {
        falha(e.Message());
    }
}

void GravacaoImportacaoXml::verificaItens() {
    db::MemDataSet& itens = m_imp.RxMemoryData;
    // A row still in edit holds values that are not in the stored rows yet; posting it makes the
    // walk read what the clerk last typed. Moving the index and the cursor on an unposted row
    // would be unreliable as well.
    if (itens.State() != db::DataSetState::Browse)
        itens.Post();
    if (m_imp.RxMDistribuicaoCusto.State() != db::DataSetState::Browse)
        m_imp.RxMDistribuicaoCusto.Post();
    itens.SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    // Each field looked up once, not once per row.
    const std::pair<const db::Field*, const char*> exigidos[] = {
        {&itens.FieldByName(QStringLiteral("ProdutoPara")),
         "Existe campo Para do produto que deve ser informado."},
        {&itens.FieldByName(QStringLiteral("CfopPara")), "Existe campo Para do CFOP que deve ser informado."},
        {&itens.FieldByName(QStringLiteral("IcmsPara")), "Existe campo Para do ICMS que deve ser informado."},
        {&itens.FieldByName(QStringLiteral("IpiPara")), "Existe campo Para do IPI que deve ser informado."},
        {&itens.FieldByName(QStringLiteral("CofinsPara")),
         "Existe campo Para do Pis/Cofins que deve ser informado."},
    };
    const db::Field& agrupar = itens.FieldByName(QStringLiteral("AgruparMaterial"));
    // Looked up with FindField because not every item grid defines this field; a null pointer
    // simply turns the remittance check below off.
    const db::Field* remessa = itens.FindField(QStringLiteral("SequencialNotaSaida"));
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Rows marked for grouping skip the required fields and the CFOP rule, but the remittance
        // check after this block still covers them.
        if (!agrupar.AsBoolean()) {
            // Blanks count as missing. The fields are tried in the order of the table, so a row
            // lacking both the product and the IPI is refused for the product first.
            for (const auto& [campo, mensagem] : exigidos)
                if (campo->AsString().trimmed().isEmpty())
                    para(QString::fromUtf8(mensagem));
            try {
                // A generation's own rule replaces the default one completely; the two do not add
                // up.
                if (m_regras.verificaCfop)
                    m_regras.verificaCfop();
                else
                    validaCfopEntrada();
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& e) {
                falha(e.Message());
            }
        }
        // Applies where the category has realizaApontamentoRetRem at 1, and looks for Null alone:
        // any stored value satisfies it.
        if (m_regras.gruposDaCategoria && remessa && remessa->IsNull() &&
            m_categoria.realizaApontamentoRetRem == 1)
            para(QStringLiteral("Existe campo Nota Remessa que deve ser informado."));
    }
}

// Works on the row the cursor stands on, which is why verificaItens calls it from inside its walk.
void GravacaoImportacaoXml::validaCfopEntrada() {
    const db::MemDataSet& itens = m_imp.RxMemoryData;
    VerificaCfopEntrada(itens.FieldByName(QStringLiteral("CfopDe")).AsString(),
                        itens.FieldByName(QStringLiteral("CfopPara")).AsString(),
                        m_imp.vTipoDocumentoXML == QLatin1String("NFe"), m_imp.FSeqCategoriaEntrada(),
                        m_imp.UfDestinatario, m_imp.Parte().uf);
}

// Compares the first digit of the entry CFOP with the one the operation demands, and throws when
// they differ. For an NFe the issuer's code decides: 5 demands 1, 6 demands 2, 7 demands 3. With
// 5102 from the issuer, 1102 passes and 2102 is refused as "Dentro do Estado". For other documents
// the two states decide.
void VerificaCfopEntrada(const QString& cfopDe, const QString& para, bool nfe, core::Chave categoria,
                         const QString& ufDestinatario, const QString& ufParte) {
    const QString de = ComoNumero(cfopDe);
    // "01102" is read as 1102, so a leading zero does not hide the digit. An empty code gives a
    // null character, which equals none of the demanded digits and is refused as soon as one is
    // demanded.
    const QChar primeiro = ComoNumero(para).left(1).isEmpty() ? QChar() : ComoNumero(para).at(0);
    // Stays null while nothing is demanded, as for an NFe whose issuer code begins with a digit
    // other than 5, 6 or 7; the function then accepts any entry code.
    QChar exigido;
    if (nfe) {
        if (de.startsWith(QLatin1Char('5')))
            exigido = QLatin1Char('1');
        else if (de.startsWith(QLatin1Char('6')))
            exigido = QLatin1Char('2');
        else if (de.startsWith(QLatin1Char('7')))
            exigido = QLatin1Char('3');
    } else {
        // A category that permits interstate transport may list the recipient's state as an
        // exception, and a row found there waives the demand altogether. The table is read only
        // for such categories.
        bool excecao = false;
        if (CategoriaGravacao::Le(categoria).permiteTranspInterestadual == 1) {
            auto q = xelpa::AbreConsultaPreparada(
                QStringLiteral("select 1 from xelpa_mat.categoria_excecao_uf_cfop e where UF = :UF and "
                               "SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
                {{QStringLiteral("UF"), ufDestinatario},
                 {QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), ChaveComoNumero(categoria)}});
            excecao = !q->Eof();
        }
        // Party and recipient both in SP demand a code starting with 1; a party in MG with a
        // recipient in SP demands 2.
        if (!excecao)
            exigido = ufParte == ufDestinatario ? QLatin1Char('1') : QLatin1Char('2');
    }
    if (exigido.isNull() || primeiro == exigido)
        return;
    // The third wording belongs to the digit 3, which only the NFe branch can demand.
    const char* onde = exigido == QLatin1Char('1')   ? "Dentro do Estado"
                       : exigido == QLatin1Char('2') ? "Fora do Estado"
                                                     : "em Exportação";
    throw core::Exception(
        QStringLiteral(" - O CFOP informado ") + para +
        QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de "
                       "Entrada para utilização ") +
        QString::fromUtf8(onde) + QStringLiteral("! Por favor, verifique!"));
}

// The items of direct application against their cost distribution, per material, in cents.
void GravacaoImportacaoXml::verificaDistribuicao() {
    // Three walks: the first collects the materials with at least one row of direct application,
    // the second adds up the items of those materials, the third adds up their distribution. The
    // second takes in rows that are not marked themselves: a material with a marked row of 100.00
    // and an unmarked one of 50.00 needs 150.00 distributed.
    db::MemDataSet& itens = m_imp.RxMemoryData;
    db::MemDataSet& dist = m_imp.RxMDistribuicaoCusto;
    itens.SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    struct Total {
        QString material;
        Decimal itens, distribuicao;
    };
    std::vector<Total> totais;
    for (itens.First(); !itens.Eof(); itens.Next())
        if (itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() == 1) {
            const QString m = ComoNumero(itens.FieldByName(QStringLiteral("ProdutoPara")).AsString());
            if (std::none_of(totais.begin(), totais.end(), [&m](const Total& t) { return t.material == m; }))
                totais.push_back({m, {}, {}});
        }
    // Returns a pointer into the vector, valid because nothing is added to it after the first
    // walk. A null result means the material is not of direct application, and the callers leave
    // its row out.
    const auto total = [&totais](const db::Field& material) -> Total* {
        const QString m = ComoNumero(material.AsString());
        const auto t =
            std::find_if(totais.begin(), totais.end(), [&m](const Total& t) { return t.material == m; });
        return t == totais.end() ? nullptr : &*t;
    };
    // With stNaDistribuicao on, the ST value is part of what must be distributed: a net value of
    // 90.00 with 10.00 of ST needs 100.00, and with the rule off it needs 90.00.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (Total* t = total(itens.FieldByName(QStringLiteral("ProdutoPara"))))
            t->itens = t->itens + itens.FieldByName(QStringLiteral("ProdutoValorLiquido")).AsBCD() +
                       (m_regras.stNaDistribuicao ? itens.FieldByName(QStringLiteral("ValorIcmsST")).AsBCD()
                                                  : Decimal());
    // Every move of the item grid filters the distribution to the current item's rows again: the
    // rows are read unfiltered only once the items have been walked, and the clerk's view comes back.
    const bool filtrada = dist.Filtered();
    dist.SetFiltered(false);
    for (dist.First(); !dist.Eof(); dist.Next())
        if (Total* t = total(dist.FieldByName(QStringLiteral("ProdutoPara"))))
            t->distribuicao = t->distribuicao + dist.FieldByName(QStringLiteral("Valor")).AsBCD();
    dist.SetFiltered(filtrada);
    // The sums are rounded and not their rows: three rows of 33.3333 add up to 99.9999 and match
    // 100.00, while rounding each first would give 99.99. A material without distribution rows is
    // compared as zero, so it fails unless its items round to zero too.
    for (const Total& t : totais)
        if (Centavos(t.itens) != Centavos(t.distribuicao))
            falha(m_regras.textoDistribuicao
                      ? m_regras.textoDistribuicao(t.material, t.distribuicao, t.itens)
                      : QStringLiteral(" - Valor da Distribuição Financeira ") +
                            text::FormatFloat(QStringLiteral("0.00"), t.distribuicao) +
                            QStringLiteral(" não confere com os itens da nota. Item:") + t.material +
                            QStringLiteral(" = ") + text::FormatFloat(QStringLiteral("0.00"), t.itens));
}

// The payables add up to the document's total, in cents.
void GravacaoImportacaoXml::verificaTitulos() {
    db::MemDataSet& titulos = m_imp.RxMTitulos;
    // A document without payables passes; the comparison binds once there is at least one.
    if (titulos.IsEmpty())
        return;
    // Posted first so that the sum takes the amount as it was last typed.
    if (titulos.State() != db::DataSetState::Browse)
        titulos.Post();
    Decimal soma;
    for (titulos.First(); !titulos.Eof(); titulos.Next())
        soma = soma + titulos.FieldByName(QStringLiteral("Valor")).AsBCD();
    if (Centavos(soma) != Centavos(m_imp.Cabecalho().valorTotal))
        para(QStringLiteral("Valor dos Títulos não confere com os itens da nota."));
}

// The same entity may be registered as a supplier and not as a customer, or the reverse, so the
// table follows the kind of invoice. No value means the entity has no registration in the role
// asked for.
std::optional<core::Chave> GravacaoImportacaoXml::CodigoDaParte(core::Chave idEntidade, bool devolucao) {
    auto q = xelpa::AbreConsultaPreparada(
        devolucao
            ? QStringLiteral("SELECT CODIGO_CLIENTE FROM XELPA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE")
            : QStringLiteral(
                  "SELECT CODIGO_FORNECEDOR FROM XELPA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE"),
        {{QStringLiteral("ID_ENTIDADE"), idEntidade.valor()}});
    if (q->Eof())
        return std::nullopt;
    return q->Fields(0).AsChave();
}

// The issuing party: a supplier, or the customer of a return; active.
void GravacaoImportacaoXml::resolveParte() {
    // Cleared first so that a second attempt on the same object does not carry over the customer
    // found by an earlier one.
    m_codigoCliente = core::Chave();
    const std::optional<core::Chave> codigo =
        CodigoDaParte(m_imp.Parte().idEntidade, m_categoria.devolucao == 1);
    if (m_categoria.devolucao != 1) {
        // The import's supplier is emptied before the failure is raised, so an earlier code does
        // not stay behind for an entity that is not a supplier.
        if (!codigo) {
            m_imp.DefineFornecedor(core::Chave());
            falha(QStringLiteral(
                " - Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."));
        }
        m_imp.DefineFornecedor(*codigo);
        m_codigoParte = *codigo;
    } else {
        if (!codigo)
            falha(QStringLiteral(
                " - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        // A return fills the customer and leaves the import's supplier as it was; the insert then
        // writes CODIGO_FORNECEDOR as Null because of the return flag.
        m_codigoCliente = m_codigoParte = *codigo;
    }
    // Asked after the role has been settled, so an entity without the needed registration is told
    // about that first. Zero is the one answer that refuses.
    if (xelpa::EntidadeAtiva(m_imp.Parte().idEntidade) == 0)
        falha(QStringLiteral(
            " - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro "
            "de Entidades!"));
}

// ------------------------------------------------------------------ the unit of work

QVariantMap GravacaoImportacaoXml::ValoresNotaEntrada(const ImportacaoGravada& i, const TelaGravacao& tela,
                                                      core::Chave nota, bool nfe, bool servico,
                                                      bool devolucao, core::Chave cliente) {
    // Depends on its arguments and on no member, so a save that did not go through verifica can
    // use it too. The keys are the parameter names of the statement in InsereNotaEntrada; a
    // renamed key has to be renamed there as well.
    const CabecalhoXml& c = i.Cabecalho();
    const ModeloGravacao modelo = ModeloGravacao::Do(c.especie, i.CodigoEmpresa);
    // Supplier and customer exclude each other: the return flag makes one of them Null. The amount
    // goes to one side as well: for a service TOTAL_PRODUTOS is zero and VALOR_SERVICO takes the
    // products' total of an NFe, or the service value of another document. An NFe service of
    // 500.00 is written as 0 in products and 500.00 in service. Each call consumes a number of the
    // SENHA sequence.
    return {
        {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()},
        {QStringLiteral("CODIGO_FORNECEDOR"), Nulo(devolucao, i.Parte().codigoFornecedor.valor())},
        {QStringLiteral("CODIGO_CLIENTE"), Nulo(!devolucao, cliente.valor())},
        {QStringLiteral("CODIGO_EMPRESA"), ChaveComoNumero(i.CodigoEmpresa)},
        {QStringLiteral("SERIE"), TextoOuNulo(c.serie)},
        {QStringLiteral("ESPECIE"), modelo.especie},
        {QStringLiteral("DATA_EMISSAO"), tela.dataEmissao},
        {QStringLiteral("DATA_ENTRADA"), tela.dataEntrada},
        {QStringLiteral("DESPESAS_ACESSORIAS"), QVariant::fromValue(c.despesasAcessorias)},
        {QStringLiteral("VALOR_TOTAL"), QVariant::fromValue(c.valorTotal)},
        {QStringLiteral("DESCONTOS"), QVariant::fromValue(c.descontos)},
        {QStringLiteral("TOTAL_PRODUTOS"), QVariant::fromValue(servico ? Decimal() : c.totalProdutos)},
        {QStringLiteral("SENHA"), xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_SENHA_NOTA")).valor()},
        {QStringLiteral("VALOR_IPI"), QVariant::fromValue(c.valorIPINota)},
        {QStringLiteral("FRETE"), QVariant::fromValue(c.valorFrete)},
        {QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), ChaveComoNumero(i.FSeqCategoriaEntrada())},
        {QStringLiteral("USUARIO"), xelpa::UsuarioAtual()},
        {QStringLiteral("TIPO_FRETE"), ModeloGravacao::TipoFrete(nfe, *i.Documento())},
        {QStringLiteral("PESO_BRUTO"), QVariant::fromValue(c.pesoBruto)},
        {QStringLiteral("PESO_LIQUIDO"), QVariant::fromValue(c.pesoLiquido)},
        {QStringLiteral("ESPECIE_VOLUMES"), TextoOuNulo(c.espVol)},
        {QStringLiteral("DATA_LIVRO"), tela.dataEntrada},
        {QStringLiteral("SUBSTITUICAO_ICMS"), QVariant::fromValue(c.substituicaoICMS)},
        {QStringLiteral("UF"), TextoOuNulo(i.Parte().uf)},
        {QStringLiteral("VALOR_SERVICO"), QVariant::fromValue(!servico ? Decimal()
                                                              : nfe    ? c.totalProdutos
                                                                       : c.valorServico)},
        {QStringLiteral("PLACA_VEICULO"), TextoOuNulo(c.placaTransporte)},
        {QStringLiteral("CHAVE_ACESSO_NFE"), TextoOuNulo(c.chave)},
        {QStringLiteral("UF_PLACA"), TextoOuNulo(c.ufTransportadora)},
        {QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), modelo.idModelo},
        {QStringLiteral("CODIGO_TIPO_LIGACAO"), modelo.tipoLigacao},
        {QStringLiteral("CODIGO_GRUPO_TENSAO"), modelo.grupoTensao},
    };
}

// An empty text means the user may go on. NO_Insert is a denial, so false is the permission.
QString GravacaoImportacaoXml::SemDireitoDeInclusao() {
    if (!xelpa::LeDireitos().NO_Insert)
        return {};
    return QStringLiteral(
        "Operação não realizada! O usuário não tem permissão para incluir notas de entrada.");
}

// The map comes by value because it is completed here, and the caller's copy stays as it was.
void GravacaoImportacaoXml::InsereNotaEntrada(QVariantMap v, const QString& numeroNota) {
    bool numeroOk = false;
    // " 000123 " is bound as 123. A number with a letter in it, or an empty one, is refused before
    // anything is sent to the database.
    const qlonglong numero = numeroNota.trimmed().toLongLong(&numeroOk);
    if (!numeroOk)
        throw core::Exception(QStringLiteral("'%1' não é um número de documento válido").arg(numeroNota));
    v.insert(QStringLiteral("NOTA_ENTRADA"), numero);
    // What a generation does not know is written as Null.
    for (const char* coluna :
         {"ORIGEM_FRETE", "DESTINO_FRETE", "ID_MODALIDADE_TRANSPORTE", "ID_CONTRATO", "VENCIMENTO_PARCELA"})
        if (!v.contains(QLatin1String(coluna)))
            v.insert(QLatin1String(coluna), QVariant());
    // Columns and values match by position, so a new column needs its value at the same place in
    // the second list, and a new parameter needs a key in `v`. What is not a parameter is fixed
    // for every imported invoice: SITUACAO 'A', CONFERIDA 'N', ORIGEM 'M', IMPORTADA 1, and the
    // ICMS base, rate and value at zero.
    static const QString kInsere = QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA
  (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,
   DATA_EMISSAO, DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS, TOTAL_PRODUTOS, SENHA, CONFERIDA,
   BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS, BASE_IPI, ALIQUOTA_IPI, ISENTOS_IPI,
   OUTRAS_IPI, VALOR_IPI, FRETE, SITUACAO, VALOR_TRANSFERIDO, SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE,
   PESO_BRUTO, PESO_LIQUIDO, ESPECIE_VOLUMES, DATA_LIVRO, SUBSTITUICAO_ICMS, ORIGEM, UF, COMPLEMENTO,
   IMPRESSAO_BASE_ICMS, NECESSITA_AJUSTE_MANUAL, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO,
   VALOR_SERVICO, PLACA_VEICULO, CODIGO_INDICE, CHAVE_ACESSO_NFE, UF_PLACA, ID_MODELO_DOCUMENTO_EFD,
   SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO, ORIGEM_FRETE,
   DESTINO_FRETE, ID_MODALIDADE_TRANSPORTE, ID_CONTRATO, VENCIMENTO_PARCELA)
VALUES
  (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :NOTA_ENTRADA, :SERIE, :ESPECIE,
   :DATA_EMISSAO, :DATA_ENTRADA, :DESPESAS_ACESSORIAS, :VALOR_TOTAL, :DESCONTOS, :TOTAL_PRODUTOS, :SENHA, 'N',
   0, 0, 0, 0, 0, 0, 0, 0,
   0, :VALOR_IPI, :FRETE, 'A', 0, :SEQUENCIAL_CATEGORIA_ENTRADA, :USUARIO, :TIPO_FRETE,
   :PESO_BRUTO, :PESO_LIQUIDO, :ESPECIE_VOLUMES, :DATA_LIVRO, :SUBSTITUICAO_ICMS, 'M', :UF, 0,
   0, 0, 0, 0,
   :VALOR_SERVICO, :PLACA_VEICULO, 1, :CHAVE_ACESSO_NFE, :UF_PLACA, :ID_MODELO_DOCUMENTO_EFD,
   NULL, 1, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO, :ORIGEM_FRETE,
   :DESTINO_FRETE, :ID_MODALIDADE_TRANSPORTE, :ID_CONTRATO, :VENCIMENTO_PARCELA))");
    const QString chave = v.value(QStringLiteral("CHAVE_ACESSO_NFE")).toString();
    // The insert in a savepoint of its own: a key already held by a live invoice of the company is
    // refused by the database, and the message then names that invoice.
    try {
        db::UnitOfWork insercao;
        xelpa::ExecutaSqlPreparada(kInsere, v);
        insercao.Commit();
    } catch (const db::DatabaseError& e) {
        // 23505 is the state of any unique violation, so the constraint's name is tested too;
        // another duplicate is passed on with its own message. The inner unit has ended by now, so
        // the transaction is usable again while the message is put together.
        if (e.SqlState() != QLatin1String("23505") ||
            !e.Message().contains(QLatin1String("nota_entrada_chave_viva")))
            throw;
        throw core::Exception(xelpa::RecusaChaveRepetida(v.value(QStringLiteral("CODIGO_EMPRESA")), chave));
    }
}

core::Chave GravacaoImportacaoXml::insereNotaEntrada(const TelaGravacao& tela) {
    const ImportacaoGravada& i = m_imp;
    const CabecalhoXml& c = i.Cabecalho();
    // The key is taken before the insert, since the rows written by the later steps refer to it
    // and the caller gets it back.
    const core::Chave nota = xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA"));
    const bool devolucao = m_categoria.devolucao != 0;
    // A service: by the category's flag, or (the older generations) a CT-e.
    const bool servico = m_regras.servicoPelaCategoria ? m_categoria.servicos != 0 : !m_nfe;

    // Turns the document's municipality code into the city's id. A code that is not a number, or
    // one without a city, gives Null, so an unregistered municipality does not stop the save.
    auto cidade = [](const QString& ibge) -> QVariant {
        bool ok = false;
        const qlonglong codigo = ibge.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        auto q =
            xelpa::AbreConsultaPreparada(QStringLiteral("SELECT ID_CIDADE FROM xelpa_fin.cidade WHERE "
                                                        "codigo_municipio_ibge = :codigo_municipio_ibge"),
                                         {{QStringLiteral("codigo_municipio_ibge"), codigo}});
        return q->Eof() ? QVariant() : q->Fields(0).Value();
    };
    // The transport mode belongs to the category, and to the generations that have side groups. A
    // key below 1 is bound as Null further down.
    const core::Chave modalidade = i.FSeqCategoriaEntrada().valida() && m_regras.gruposDaCategoria
                                       ? m_categoria.idModalidadeTransporte
                                       : core::Chave();
    const bool contrato = m_grupos.contrato;
    QVariantMap v = ValoresNotaEntrada(i, tela, nota, m_nfe, servico, devolucao, m_codigoCliente);
    // These are the five columns InsereNotaEntrada would otherwise fill with Null. The contract
    // and its due date are written only when the category asks for a contract, even if the screen
    // still holds values from another choice.
    v.insert({
        {QStringLiteral("ORIGEM_FRETE"),
         c.cMunicipioOrigem.isEmpty() ? QVariant() : cidade(c.cMunicipioOrigem)},
        {QStringLiteral("DESTINO_FRETE"),
         c.cMunicipioDestino.isEmpty() ? QVariant() : cidade(c.cMunicipioDestino)},
        {QStringLiteral("ID_MODALIDADE_TRANSPORTE"), Nulo(modalidade.valor() < 1, modalidade.valor())},
        {QStringLiteral("ID_CONTRATO"), Nulo(!contrato, ChaveDoCampo(tela.contrato).valor())},
        {QStringLiteral("VENCIMENTO_PARCELA"),
         Nulo(!contrato || !tela.vencimentoParcela.isValid(), tela.vencimentoParcela)},
    });
    InsereNotaEntrada(v, c.numeroNota);
    return nota;
}

void GravacaoImportacaoXml::gravaOrdensCompraAnimais(core::Chave nota) {
    // The category's group is tested along with the list, so orders left in the list after the
    // category changed are not linked.
    if (!m_grupos.ordemCompraAnimais || !m_imp.RxMemoryOcAnimais || m_imp.RxMemoryOcAnimais->IsEmpty())
        return;
    db::MemDataSet& oc = *m_imp.RxMemoryOcAnimais;
    try {
        for (oc.First(); !oc.Eof(); oc.Next())
            xelpa::ExecutaSqlPreparada(
                QStringLiteral(
                    "insert into XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, "
                    "SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO) values "
                    "(nextval('xelpa_mat.sq_nota_entrada_ord_comp_gado'), :SEQUENCIAL_NOTA_ENTRADA, "
                    ":ID_ORDEM_COMPRA_GADO)"),
                {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()},
                 {QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                  oc.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).Value()}});
    } catch (const core::Exception& e) {
        // Reworded so that the message names the step that failed. B_GravaClick catches it, after
        // the unit has been undone, and adds the document to it.
        throw core::Exception(
            QStringLiteral(
                " - Operação não realizada! Problemas ao adicionar o Ordem de Compra de Animais!") +
            e.Message());
    }
}

void GravacaoImportacaoXml::gravaBoletins(core::Chave nota) {
    if (!m_grupos.boletim || !m_imp.RxMemoryBO || m_imp.RxMemoryBO->IsEmpty())
        return;
    db::MemDataSet& bo = *m_imp.RxMemoryBO;
    // A failure here rolls the whole import back, the reports' links with it.
    try {
        // A fixed piece of SQL and no bound value: a category that does not print a return invoice
        // also gets its reports marked with NOTA_ENTRADA = 1, in the same statement as the link.
        const QString marca =
            m_categoria.imprimeNotaDevolucao == 0 ? QStringLiteral(", NOTA_ENTRADA = 1") : QString();
        // Reports whose OPERACAO is 'R' are left alone. COALESCE is needed because a Null compared
        // with 'R' is not true in SQL, and a report without an operation would otherwise stay
        // unlinked.
        for (bo.First(); !bo.Eof(); bo.Next())
            xelpa::ExecutaSqlPreparada(
                QStringLiteral("UPDATE XELPA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = "
                               ":SEQUENCIAL_NOTA_ENTRADA") +
                    marca +
                    QStringLiteral(
                        " WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID AND COALESCE(OPERACAO, ' ') <> 'R'"),
                {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()},
                 {QStringLiteral("ID"),
                  bo.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).Value()}});
        // Has to come after the loop: verificaBOPedidoCartao finds the reports through the link
        // the loop has just written, which the same transaction already sees. Asked earlier it
        // would find none of them.
        if (m_grupos.regraFinanceira && verificaBOPedidoCartao(nota))
            xelpa::ExecutaSqlPreparada(
                QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET REGRA_FINANCEIRA_DEVOLUCAO = 'R' "
                               "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()}});
    } catch (const core::Exception& e) {
        throw core::Exception(QStringLiteral(" - Operação não realizada! Problemas ao adicionar o B.O.!") +
                              e.Message());
    }
}

bool GravacaoImportacaoXml::verificaBOPedidoCartao(core::Chave nota) {
    // One linked report whose order is charged by a kind of type 'CT' is enough for the answer to
    // be yes, whatever the others are.
    auto q = xelpa::AbreConsultaPreparada(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
  JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND E.TIPO = 'CT')"),
                                          {{QStringLiteral("NOTA"), nota.valor()}});
    return !q->Eof();
}

void GravacaoImportacaoXml::gravaDocumentosReferenciados(core::Chave nota) {
    if (CategoriaGravacao::Le(m_imp.FSeqCategoriaEntrada()).relacionarDocumentos != 1)
        return;
    const QVariant chaveNota = nota.valor();
    // One value for the whole invoice, overwritten by each match: with a first key found as an
    // outgoing invoice and a second found as an entry, NE is what remains. A key without a match
    // leaves it untouched, and the starting value is written only if a match confirms it.
    QString relacao = QStringLiteral("NE");
    bool algum = false;
    db::MemDataSet& refs = m_imp.RxMemoryDocRelacionados;
    for (refs.First(); !refs.Eof(); refs.Next()) {
        const QString chave = refs.FieldByName(QStringLiteral("chaveacesso")).AsString().trimmed();
        QString tipo = QStringLiteral("I");
        QVariant entrada, saida;
        if (!chave.isEmpty()) {
            auto q = xelpa::AbreConsultaPreparada(
                QStringLiteral("SELECT TIPO_DOCUMENTO, SEQUENCIAL_NOTA FROM XELPA_NFE.NOTA_FISCAL "
                               "WHERE CHAVE_ACESSO = :CHAVE_ACESSO AND CODIGO_EMPRESA = :CODIGO_EMPRESA "
                               "ORDER BY ID_NOTA_FISCAL"),
                {{QStringLiteral("CHAVE_ACESSO"), chave},
                 {QStringLiteral("CODIGO_EMPRESA"), ChaveComoNumero(m_imp.CodigoEmpresa)}});
            // The last match decides.
            for (; !q->Eof(); q->Next()) {
                // A Null type is taken as an entry. The flag also chooses which of the two
                // relation columns gets the invoice, and the other is set to Null, so an earlier
                // match of the same key leaves nothing behind.
                const bool saidaPropria = !q->Fields(0).IsNull() && q->Fields(0).AsInteger() == 1;
                tipo = saidaPropria ? QStringLiteral("S") : QStringLiteral("E");
                entrada = saidaPropria ? QVariant() : q->Fields(1).Value();
                saida = saidaPropria ? q->Fields(1).Value() : QVariant();
                relacao = saidaPropria ? QStringLiteral("NS") : QStringLiteral("NE");
                algum = true;
            }
        }
        // A key that matched nothing is kept all the same, so that the clerk sees what it was.
        xelpa::ExecutaSqlPreparada(
            QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS
  (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO, TIPO, NOTA_ENTRADA_RELACIONADA,
   NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, MODELO, NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO)
VALUES (:ID, :SEQUENCIAL_NOTA_ENTRADA, :CHAVE_ACESSO, :TIPO, :ENTRADA, :SAIDA, NULL, NULL, NULL, NULL, NULL))"),
            {{QStringLiteral("ID"),
              xelpa::ProximaSequencia(QStringLiteral("xelpa_mat.sq_nota_entrada_documentos")).valor()},
             {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chaveNota},
             {QStringLiteral("CHAVE_ACESSO"), TextoOuNulo(chave)},
             {QStringLiteral("TIPO"), tipo},
             {QStringLiteral("ENTRADA"), entrada},
             {QStringLiteral("SAIDA"), saida}});
    }
    // Without a match the column keeps what the insert left in it, although the references
    // themselves have been stored.
    if (algum)
        xelpa::ExecutaSqlPreparada(
            QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = :TIPO "
                           "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
            {{QStringLiteral("TIPO"), relacao}, {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chaveNota}});
}

void GravacaoImportacaoXml::gravaArquivoXML(core::Chave nota) {
    GravaXml(nota, m_imp.XMLDocument1);
}

// Has a unit of its own so that it serves both moments: nested in the save's when the generation
// stores the XML inside it, and on its own when aposCommit calls it.
void GravacaoImportacaoXml::GravaXml(core::Chave nota, const QByteArray& xml) {
    // The document's characters as it came (its signature covers them), whatever its length.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSqlPreparada(
            QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML "
                           "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
            {{QStringLiteral("ARQUIVO_XML"), xelpa::TextoDoXml(xml)},
             {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()}});
    });
}

// ------------------------------------------------------------------ the save

ResultadoGravacao GravacaoImportacaoXml::B_GravaClick(const TelaGravacao& tela) {
    // Tested up front because ValoresNotaEntrada dereferences the document without asking.
    if (!m_imp.Documento())
        throw core::Exception(QStringLiteral("Nenhum XML foi carregado para a importação."));
    // Outside the try below, so that a refusal reaches the clerk as it was worded and does not get
    // a second prefix from falha.
    verifica(tela);

    ResultadoGravacao r;
    // Kept outside the unit's scope: the outermost save runs aposCommit when the unit has already
    // been destroyed, so what follows works in transactions of its own.
    bool outermost = false;
    try {
        db::UnitOfWork unit;
        outermost = unit.Outermost();
        // Inside a transaction that no unit began nothing tells when it commits: the outcome, the
        // XML and the close would come before the commit that may never be.
        if (!outermost && !unit.Parent())
            throw core::Exception(kTransacaoAlheia);
        r.nota = insereNotaEntrada(tela);
        gravaOrdensCompraAnimais(r.nota);
        gravaBoletins(r.nota);
        // The items come after the header, whose key they refer to, and before the quantity
        // routine below, which is given the same invoice.
        if (etapaItens)
            etapaItens(r.nota);
        if (m_regras.gravaReferencias)
            m_regras.gravaReferencias(r.nota);
        else
            gravaDocumentosReferenciados(r.nota);
        xelpa::ExecutaSqlPreparada(
            QStringLiteral("SELECT xelpa_pcp_pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:NOTA)"),
            {{QStringLiteral("NOTA"), r.nota.valor()}});
        // Stored here, an XML that cannot be written undoes the whole import. Stored after the
        // commit, the invoice stays and the XML is reported as pending.
        if (m_regras.xmlNaUnidade)
            gravaArquivoXML(r.nota);
        // The editor works on the new invoice as an imported one from the commit on.
        if (bool* importada = notaImportada) {
            // The former value is kept and not assumed to be false, and the rollback handler
            // restores it. The pointer is copied into the handler, so what it points to has to
            // live as long as the unit.
            const bool antes = *importada;
            unit.OnRollback([importada, antes] { *importada = antes; });
            *importada = true;
        }
        // The callback works on a copy of the result, so what happens after the caller's commit is
        // not in the value returned below. It also holds `this`: the object must still exist when
        // the caller commits.
        if (!outermost)
            // Inside the caller's transaction: what follows the commit waits for the caller's.
            unit.AfterCommit([this, r]() mutable { aposCommit(r); });
        unit.Commit();
    } catch (const core::Exception& e) {
        falha(e.Message());
    }
    // Outside the try, because the invoice is committed by now and a failure from here on must not
    // be worded as an import that failed.
    if (outermost)
        aposCommit(r);
    return r;
}

QString GravacaoImportacaoXml::TextoGravadaMas(const ResultadoGravacao& r) const {
    // Once the connection is known to be lost, that one sentence stands for the reason on each
    // line, in place of driver messages that all say the same.
    const auto motivo = [](const QString& texto, bool conexao) {
        return conexao ? QStringLiteral("a conexão com o banco de dados foi perdida") : texto;
    };
    QString texto = QStringLiteral("Documento ") + m_imp.Cabecalho().numeroNota +
                    QStringLiteral(" - A nota de entrada foi gravada (sequencial ") + r.nota.texto() +
                    QStringLiteral("), mas:");
    if (r.xmlPendente)
        texto +=
            QStringLiteral("\n- o XML não foi guardado com a nota: ") + motivo(r.motivoXml, r.conexaoPerdida);
    if (r.inconsistencias)
        texto += QStringLiteral("\n- a nota não foi fechada: ") + motivo(r.motivo, r.conexaoPerdida);
    if (!r.motivoAposCommit.isEmpty())
        texto += QStringLiteral("\n- ") + motivo(r.motivoAposCommit, r.conexaoPerdida);
    return texto + QStringLiteral("\nAbra a nota no editor para concluí-la.");
}

// What follows the commit. The invoice is saved whatever fails here: a failure is told as what was
// saved and what was not (never as a failed import), and the invoice stays open for the editor.
void GravacaoImportacaoXml::aposCommit(ResultadoGravacao& r) {
    // The import's switch ends with the import: the next invoice, imported or typed, starts without it.
    const auto fim = qScopeGuard([this] {
        if (notaImportada)
            *notaImportada = false;
    });
    // The mark only goes up: a later failure of another kind does not clear a loss already seen.
    const auto perdida = [&r](const core::Exception& e) {
        r.conexaoPerdida = r.conexaoPerdida || ConexaoPerdida(e);
    };
    try {
        // Decided once, so that the wait notice is taken down exactly when it was put up; the
        // guard does it on the way out by exception too.
        const bool tela = m_imp.contexto.NaTela() && aguarde;
        if (tela)
            aguarde(true);
        const auto esconde = qScopeGuard([&] {
            if (tela)
                aguarde(false);
        });
        // Its failure is noted and the steps go on: the close is still tried for an invoice whose
        // XML is missing.
        if (!m_regras.xmlNaUnidade) {
            try {
                gravaArquivoXML(r.nota);
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& e) {
                r.xmlPendente = true;
                r.motivoXml = e.Message();
                perdida(e);
            }
        }
        // Catches its own failures and records them as inconsistencies, so the generation's step
        // after it runs even when the invoice could not be closed.
        if (m_regras.fechaNota)
            fechaNota(r);
        if (m_regras.aposCommit)
            m_regras.aposCommit(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& e) {
        r.motivoAposCommit = e.Message();
        perdida(e);
    }
    // A close that failed is not counted here unless the connection was lost: an invoice with
    // inconsistencies is complete and has a milder message.
    const bool incompleta = r.xmlPendente || r.conexaoPerdida || !r.motivoAposCommit.isEmpty();
    // A batch shows no dialog; its caller learns the outcome from the exception, or from a plain
    // return when all went well. The opening text is added to the reason only when it is not there
    // yet, so that it does not appear twice.
    if (m_imp.contexto.lote) {
        if (incompleta)
            throw core::Exception(TextoGravadaMas(r));
        if (r.inconsistencias)
            falha(r.motivo.startsWith(kInconsistencias) ? r.motivo
                                                        : kInconsistencias + QLatin1Char('\n') + r.motivo);
        return;
    }
    xelpa::Perguntador& perguntas = m_imp.Perguntas();
    if (incompleta)
        perguntas.Informa(TextoGravadaMas(r), QStringLiteral("Atenção"), ui::MB_ICONWARNING);
    else if (r.inconsistencias)
        perguntas.Informa(QStringLiteral("Documento ") + m_imp.Cabecalho().numeroNota +
                              QStringLiteral(" - Importado com inconsistências!"),
                          QStringLiteral("Atenção"), ui::MB_ICONWARNING);
    else
        perguntas.Informa(QStringLiteral("Documento ") + m_imp.Cabecalho().numeroNota +
                              QStringLiteral(" - Dados Importados com sucesso."),
                          QStringLiteral("Informação"), ui::MB_ICONINFORMATION);
    // Without the database the editor cannot open the invoice either.
    if (!abreNota || r.conexaoPerdida)
        return;
    // A failure to open the editor is told with the same text as the other late failures, since
    // the invoice is saved either way.
    try {
        abreNota(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& e) {
        r.motivoAposCommit = e.Message();
        perdida(e);
        perguntas.Informa(TextoGravadaMas(r), QStringLiteral("Atenção"), ui::MB_ICONWARNING);
    }
}

// The invoice's close with its checks, as the editor closes an imported invoice without a screen:
// every question answered No. A failure leaves the invoice saved and open, with inconsistencies.
void GravacaoImportacaoXml::fechaNota(ResultadoGravacao& r) {
    // The objects are declared in the order they depend on one another: the close receives the
    // query, the source and the questioner, and is destroyed before them. Divergences it finds are
    // recorded without being a failure; an exception marks inconsistencies and goes no further.
    try {
        db::Query cabecalho;
        db::UpdateSql upd;
        xelpa::PreparaCabecalhoNotaPorChave(cabecalho, upd);
        xelpa::AbreCabecalhoNotaPorChave(cabecalho, r.nota.valor());
        xelpa::FonteFechamentoBanco fonte;
        xelpa::PerguntadorSemTela pergunta;
        xelpa::FechamentoNota fechamento(cabecalho, fonte, pergunta);
        r.divergencias =
            fechamento.Executa(xelpa::ContextoFechamentoSemTela(cabecalho, r.nota.valor(), fonte))
                .EncontrouDivergencia();
    } catch (const core::Exception& e) {
        r.inconsistencias = true;
        r.motivo = e.Message();
        // With this mark set, aposCommit reports the invoice as incomplete and does not try to
        // open the editor.
        r.conexaoPerdida = r.conexaoPerdida || ConexaoPerdida(e);
    }
}

} // namespace xml_import
