// The close and the reopen without a screen: the same cases through the editor and through
// FechamentoNota over a bare header dataset with the database's facts (no form created, in a unit
// of work of the caller's as the importer runs it) refuse with the same text and write the same rows;
// and the rules that tell the two roads apart, over a header and facts held in memory.
#include "test_Nota_Entrada_Detalhe_Conferencia.h"

#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace conferencia {
namespace {

// The header record as a caller without a form holds it: the invoice's row, cached, written back by
// an update of the columns the close and the reopen change.
struct CabecalhoSemTela {
    // Declared before `upd`, so the update object is destroyed first, while the query that was
    // given its address still exists.
    db::Query q;
    db::UpdateSql upd;
    explicit CabecalhoSemTela(int nota) {
        q.SQL().SetText(QStringLiteral(
            "SELECT N.* FROM XELPA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL"));
        // The row is read with `N.*`, but just these six columns go back, so an edit to another
        // field of the header would be lost without an error. A null refund is stored as 0, and
        // the row is found by the key's old value.
        upd.ModifySQL.SetText(QStringLiteral(R"(
UPDATE XELPA_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO, IMPORTADA = :IMPORTADA,
       VALOR_RESSARCIMENTO = COALESCE(:VALOR_RESSARCIMENTO, 0), USUARIO_BAIXA_DIVERGENCIA = :USUARIO_BAIXA_DIVERGENCIA,
       DATA_BAIXA_DIVERGENCIA = :DATA_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA_BAIXA_DIVERGEN
 WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA)"));
        // Both are set before the query opens: with cached updates an edit stays in memory until
        // it is applied, and the update object then supplies the statement for a result the query
        // could not write by itself.
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&upd);
        // The key has to be bound before Open, which runs the SELECT and leaves the cursor on the
        // single invoice the service will work on.
        q.ParamByName(QStringLiteral("SEQUENCIAL")).SetValue(nota);
        q.Open();
    }
};

// One row of the table below, played by both roads. Text is held as plain pointers, so whatever a
// row points to must outlive the table.
struct Caso {
    const char* nome;
    // NovaNota creates the invoice in this state. It is also the state the editor must leave
    // untouched when `soNaTela` is set.
    const char* situacao; // of the invoice before the action
    // Statements run once for both roads, then for each road's invoice (%1); %2 is a category that
    // asks for occurrence reports.
    const char* global;
    // Run after the invoice exists, with its own key put in for %1. Keys built from %1 keep the
    // rows of the two roads apart, so the second road does not collide with what the first
    // inserted.
    const char* nota;
    // The refusal, "{numero}" and "{chave}" standing for the invoice's; empty: the action goes on.
    const char* recusa;
    // "D" and "V" say more than the state: the headless run must then report a divergence, and in
    // the editor the divergence window has to be driven and closed.
    const char* resultado; // the state afterwards
    // The end of the question the editor asks (answered No there, and without a screen).
    const char* pergunta = nullptr;
    // Only the editor refuses: without a screen the action goes on to `resultado`.
    bool soNaTela = false;
    // Compared as the text the database returns, hence two decimals as in "500.00". Null leaves
    // the column unchecked here, though the snapshot still compares it between the roads.
    const char* ressarcimento = nullptr; // VALOR_RESSARCIMENTO afterwards
    // False asserts nothing about the tax book; it does not mean that the book must be absent.
    bool livroFiscal = false;            // the invoice has its tax book afterwards
};

// Runs a case down either road: `SemTela` calls the service directly, `NaTela` clicks through the
// editor, and `FotoDaNota` turns what was written into text that can be compared.
class FechamentoSemTelaTest : public ConferenciaTest {
protected:
    // No form: each road creates what it uses.
    void SetUp() override {
        // Names DemoTest explicitly, so a set-up belonging to ConferenciaTest is passed over. A
        // fatal failure or a skip in there returns from that function alone, which is why the next
        // lines test for it before touching the database.
        DemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Derived from the category of invoice 8 with the occurrence report switched on. The key
        // returned is what `Preenche` puts in for %2, so it must be known before a case's
        // statements are filled in.
        categoriaBoletim =
            NovaCategoria(Scalar(QStringLiteral("SELECT sequencial_categoria_entrada FROM "
                                                "xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 8"))
                              .toInt(),
                          QStringLiteral("solicitar_boletim_ocorrencia = 1"));
        // The reclassification of a closed invoice with a composite item is queued.
        Comandos(QStringLiteral("INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url) VALUES "
                                "(9001, 'TramonelWebhooks', "
                                "'https://webhooks.exemplo.invalid');"
                                "INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, "
                                "id_integracao_api, nome_recurso) "
                                "VALUES (9001, 9001, 'Reclassificacao')"));
    }

    // Plain text replacement, so each marker may occur many times: for invoice 123, `8800000 + %1`
    // becomes `8800000 + 123`. Markers %3 and %4 are not handled here and must have been filled
    // before the template enters the table.
    QString Preenche(const char* modelo, int nota) {
        return QString::fromUtf8(modelo)
            .replace(QStringLiteral("%1"), QString::number(nota))
            .replace(QStringLiteral("%2"), QString::number(categoriaBoletim));
    }

    // Reads the invoice's own number, which is not its key, and its access key, with a null key
    // read as empty text. An empty template stays empty, so the result can be compared directly
    // with "no refusal".
    QString Texto(const char* modelo, int nota) {
        return QString::fromUtf8(modelo)
            .replace(QStringLiteral("{numero}"), Coluna(nota, "nota_entrada"))
            .replace(QStringLiteral("{chave}"), Coluna(nota, "coalesce(chave_acesso_nfe, '')"));
    }

    // What the actions write for the invoice, without its key, number or clock.
    QString FotoDaNota(int nota) {
        // Builds one text, a line per table. Timestamps are reduced to whether they are null,
        // because the two roads run at different moments. `concat_ws` leaves out nulls, so a table
        // without rows for the invoice drops its line, while the counts appear even at zero. For
        // the queue just the operation is compared. The manifest key is formed as in `kChave`:
        // invoice 123 gives 4126, then 37 zeros, then 123.
        return Scalar(QStringLiteral(R"(
SELECT concat_ws(E'\n',
  (SELECT concat_ws('/', situacao, importada, valor_ressarcimento, usuario_baixa_divergencia,
                    data_baixa_divergencia IS NULL, justificativa_baixa_divergen)
     FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1),
  (SELECT string_agg(concat_ws('/', tipo, situacao, tipo_divergencia, valor_a, valor_b), ',' ORDER BY 1)
     FROM xelpa_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = %1),
  (SELECT string_agg(concat_ws('/', l.data_fim_processo IS NULL, l.usuario_fim_processo), ',' ORDER BY 1)
     FROM xelpa_ven.lote_devolucao l JOIN xelpa_ven.boletim_ocorrencia_dev b
       ON b.id_boletim_ocorrencia_dev = l.id_boletim_ocorrencia_dev WHERE b.sequencial_nota_entrada = %1),
  (SELECT string_agg(concat_ws('/', r.data_fim_processo IS NULL, r.usuario_fim_processo), ',' ORDER BY 1)
     FROM xelpa_ven.recepcao_produto r JOIN xelpa_mat.nota_entrada n
       ON n.nota_entrada = r.numero_nota_entrada AND n.serie = r.serie WHERE n.sequencial_nota_entrada = %1),
  (SELECT string_agg(coalesce(observacao, '-'), ',' ORDER BY 1) FROM xelpa_fin.titulo_pagar
    WHERE sequencial_nota_entrada = %1),
  (SELECT 'manifestos ' || count(*) FROM xelpa_nfe.historico_manifesto
    WHERE chave_acesso = '4126' || lpad('%1', 40, '0')),
  (SELECT 'fila ' || string_agg(conteudo->>'operacao', ',') FROM xelpa_mat.integracao_saida WHERE chave = '%1'),
  (SELECT 'workflow ' || count(*) FROM xelpa_mat.aprovacao_divergencia_workflow WHERE sequencial_nota_entrada = %1),
  (SELECT 'livro ' || count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1)))")
                          .arg(nota));
    }

    // Result of a run without a screen. An empty `recusa` means the action went through; after a
    // refusal `encontrouDivergencia` keeps its false, since the assignment was not reached.
    struct Saida {
        QString recusa;
        bool encontrouDivergencia = false;
    };

    // Gives the service a header, the database's facts and an answerer that needs no window, then
    // turns a refusal into text. An exception of another type is not caught and fails the test.
    Saida SemTela(int nota) {
        // Proves that the service is not leaning on an open editor through the global form
        // pointer. It holds from the second case on because `NaTela` drops its list and editor
        // before returning.
        EXPECT_EQ(F_Nota_Entrada_Detalhe_Novo, nullptr);
        CabecalhoSemTela cabecalho(nota);
        FonteFechamentoBanco fonte;
        PerguntaFechamentoSemTela pergunta;
        FechamentoNota servico(cabecalho.q, fonte, pergunta);
        Saida s;
        try {
            // The importer's own unit of work around the close.
            db::UnitOfWork::Run([&](db::UnitOfWork&) {
                // The context is built inside the unit of work too, so its reads of the header and
                // of the facts belong to the same unit as the writes that follow.
                s.encontrouDivergencia = servico.Executa(ContextoFechamentoSemTela(cabecalho.q, nota, fonte))
                                             .EncontrouDivergencia();
            });
        } catch (const RecusaFechamento& e) {
            // Caught outside `Run`, so the refusal leaves the unit of work as an exception. Caught
            // inside the lambda, it would look to `Run` like a normal end.
            s.recusa = e.Message();
        }
        return s;
    }

    // Plays a case through the form. Expected messages and windows are registered before the step
    // that raises them, because the click handles them while it is still running.
    void NaTela(int nota, const Caso& c) {
        Reabre();
        const QString resultado = QLatin1String(c.resultado);
        // True when the case has a refusal and the state stays as it was. Both sides are compared
        // as text, not as pointers. "api" goes from A to A and counts as refused; "sem emissão"
        // lists F, the headless result, and so does not.
        const bool recusa = *c.recusa && c.resultado == QLatin1String(c.situacao);
        Altera(nota, [&] {
            // Registered ahead of the refusal, and answered No so that the outcome can match the
            // headless run, which has nobody to say yes.
            if (c.pergunta)
                dialogs.ExpectContaining(QString::fromUtf8(c.pergunta), ui::mrNo);
            // Here the refusal's wording is checked on this road: the text is filled with the
            // invoice's number and key, then awaited as a message.
            if (*c.recusa)
                dialogs.Expect(Texto(c.recusa, nota));
            // A close that ends in D or V opens the divergence window modally, so the click below
            // would not return unless something closed it from within.
            if (!recusa && (resultado == QLatin1String("D") || resultado == QLatin1String("V")))
                modals.Drive(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](QDialog& d) {
                    // The cast relies on the form name given to `Drive`: a dialog under that name
                    // is this class. Leaving by its exit button treats no divergence, so the state
                    // stays D or V.
                    static_cast<TF_Consulta_Divergencia_Detalhe_Novo&>(d).B_Sair->click();
                });
            // Runs the whole action, including the messages and the modal window, before control
            // comes back.
            editor->b_conferir_nota->click();
            // Leaving the editor with mandatory divergences pending raises a question, so this is
            // registered after the click and just before `Sai`. An invoice in V has warnings alone
            // and leaves without being asked.
            if (resultado == QLatin1String("D"))
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            Sai();
        });
        // Drops the screen at the end of the case, so that the next headless run finds no form,
        // and clears the pointer so that nothing reaches for the old editor.
        lista.reset();
        editor = nullptr;
    }

    // Stays 0 until SetUp has created the category.
    int categoriaBoletim = 0;
};

// For each row of the table the settings are applied once, then two new invoices are made: the
// first goes through the service, the second through the editor. State and refusal are checked per
// road, and finally the two snapshots must be equal.
TEST_F(FechamentoSemTelaTest, TheEditorAndTheHeadlessServiceRefuseAndWriteAlike) {
    // Surrounds the invoice with a return lot and a goods reception that already have an end date
    // and user, a payable with a note, and remarks on the header. The snapshot reads these related
    // rows, so a close or reopen that touched them on one road alone would show up.
    const char* const kLotes = R"(
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, sequencial_pedido) VALUES (%1, %1);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido, sequencial_nota_entrada,
                                              operacao)
VALUES (%1, %1, %1, 'I');
INSERT INTO xelpa_ven.lote_devolucao VALUES (%1, %1, timestamp '2026-01-02 10:00', 'FULANO');
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,
                                        data_fim_processo, usuario_fim_processo)
SELECT %1, codigo_empresa, nota_entrada, serie, timestamp '2026-01-02 10:00', 'FULANO'
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,
                                    numero_titulo, origem, valor, data_emissao, data_vencimento, codigo_indice,
                                    observacao)
SELECT (SELECT coalesce(max(sequencial_titulo_pagar), 0) + 1 FROM xelpa_fin.titulo_pagar), codigo_empresa, codigo_fornecedor, %1, 'T' || %1, 'M', 150, data_emissao, date '2026-12-30', 1, 'observação'
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
UPDATE xelpa_mat.nota_entrada SET observacoes = 'conferida' WHERE sequencial_nota_entrada = %1)";
    // Switches on the check of the access key's state. It is a setting for the whole database, so
    // it goes in the statements run once and is set back to null after the case.
    const char* const kNfe = "UPDATE xelpa.config_xelpa SET valida_situacao_ne_fechamento = 1";
    // Makes the invoice an electronic one and stores the reply for its key, %3, as code and state
    // parted by "|". With "135|CANCELADA" the refusal quotes the part after the bar.
    const char* const kChave = R"(
UPDATE xelpa_mat.nota_entrada SET especie = 'NFE', chave_acesso_nfe = '4126' || lpad('%1', 40, '0')
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_fis_pkg_mde.retorno_situacao_chave VALUES ('4126' || lpad('%1', 40, '0'), '%3'))";
    // Sets up inventory 990001 with its count ending one day after invoice 8's entry date, in a
    // warehouse of the same company. The keys are fixed, so this has to run once for both roads;
    // the refusal names the inventory by that number.
    const char* const kInventario = R"(
UPDATE xelpa_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'
 WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada
                                        WHERE sequencial_nota_entrada = 8);
DELETE FROM xelpa_pcp.parametros;
INSERT INTO xelpa_pcp.parametros SELECT codigo_empresa, 0 FROM xelpa_fis.empresa;
INSERT INTO xelpa_mat.almoxarifado SELECT 990001, 'Almoxarifado', codigo_empresa FROM xelpa_mat.nota_entrada
 WHERE sequencial_nota_entrada = 8;
INSERT INTO xelpa_pcp.inventario (id_inventario, situacao, data_base_estoque, data_fim_contagem, data_criacao,
                                  codigo_almoxarifado)
SELECT 990001, 2, data_entrada, data_entrada + 1, data_entrada, 990001 FROM xelpa_mat.nota_entrada
 WHERE sequencial_nota_entrada = 8)";
    // Puts the invoice's materials into the inventory. Product keys start at ten times the
    // invoice's key: invoice 123 uses 1231 onwards and the range reads 1230 to 1239, so it has
    // room for nine items before reaching the numbers of invoice 124.
    const char* const kProdutos = R"(
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material)
SELECT %1 * 10 + row_number() OVER (), codigo_material FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_pcp.inventario_produto SELECT 990001, sequencial_produto FROM xelpa_ven.produto
 WHERE sequencial_produto BETWEEN %1 * 10 AND %1 * 10 + 9)";
    // An advance bound to the invoice by its own key, paid beyond the invoice's total by %4.
    const char* const kRessarcimento =
        "UPDATE xelpa_mat.parametro_materiais SET ressarcimento_automatico = '%3'";
    // A negative %4 leaves the advance short of the total. The amount is written as both value and
    // paid value, and the number 'ADT' is what the clean-up after the case deletes by.
    const char* const kAdiantamento = R"(
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,
                                    numero_titulo, origem, valor, valor_pago, data_emissao, data_vencimento,
                                    codigo_indice)
SELECT 980000 + %1, codigo_empresa, codigo_fornecedor, %1, 'ADT', 'A', valor_total + %4, valor_total + %4, data_emissao,
       date '2026-12-30', 1
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1)";
    // Turns one item of the invoice into a composite with a single component. For invoice 123 the
    // component material is 8800123; product 8800123 belongs to the composite's material and
    // product 8900123 to the component. The first insert must come first, because the product
    // insert reads the composite's material from it.
    const char* const kComposto = R"(
INSERT INTO xelpa_mat.item_entrada_composto (sequencial_item_entrada, codigo_material, codigo_material_componente)
SELECT min(sequencial_item_entrada), min(codigo_material), 8800000 + %1 FROM xelpa_mat.item_entrada
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material)
SELECT 8800000 + %1, codigo_material FROM xelpa_mat.item_entrada_composto WHERE codigo_material_componente = 8800000 + %1
UNION ALL SELECT 8900000 + %1, 8800000 + %1;
INSERT INTO xelpa_mat.conta_corrente_estoque (sequencial_estoque, codigo_material) VALUES (8800000 + %1, 8800000 + %1);
INSERT INTO xelpa_fis.tipo_item_efd (tipo_item, codigo_material) VALUES ('00', 8800000 + %1))";
    // Links the invoice to a return invoice through four rows sharing its key: fiscal document,
    // outgoing invoice, return, and the link itself. The state in %3 decides the case: with "A"
    // the reopen is refused, with "C" it goes on.
    const char* const kDevolucao = R"(
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, situacao) VALUES (%1, '%3');
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal) VALUES (%1, %1);
INSERT INTO xelpa_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida) VALUES (%1, %1);
INSERT INTO xelpa_mat.entrada_nota_devolucao VALUES (%1, %1);
UPDATE xelpa_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = %1)";
    // Moves the invoice to the category that asks for occurrence reports, gives it such a report,
    // and clears its financial rule. With the start date that the case sets to the year 2000, the
    // close must ask for the rule.
    const char* const kBoletim = R"(
UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %2, regra_financeira_devolucao = NULL
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, sequencial_pedido) VALUES (%1, %1);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido, sequencial_nota_entrada,
                                              operacao, opcao_devolucao)
VALUES (%1, %1, %1, 'I', 'C'))";
    const QString nfe = QString::fromUtf8(kNfe);
    // Fills %3 and leaves %1 for `Preenche`. `QString::arg` would not do here, as it replaces the
    // lowest numbered marker first and would put the value in the place of the invoice's key.
    auto com = [](const char* modelo, const char* valor) {
        return QString::fromUtf8(modelo).replace(QStringLiteral("%3"), QString::fromUtf8(valor));
    };
    const QString autorizada = com(kChave, "100|AUTORIZADA"), cancelada = com(kChave, "135|CANCELADA");
    const QString devolucaoAtiva = com(kDevolucao, "A"), devolucaoCancelada = com(kDevolucao, "C");
    // "S" refunds the excess without asking; "P" asks first, which is why its case with an excess
    // carries a question and expects 0.00.
    const QString ressarcimentoSim = com(kRessarcimento, "S"),
                  ressarcimentoPergunta = com(kRessarcimento, "P");
    // 500 above the total gives a refund of 500.00. One below it gives nothing to refund, and no
    // question is expected even though the setting is "P".
    const QString alem =
                      QString::fromUtf8(kAdiantamento).replace(QStringLiteral("%4"), QStringLiteral("500")),
                  aquem =
                      QString::fromUtf8(kAdiantamento).replace(QStringLiteral("%4"), QStringLiteral("-1"));
    // These arrays own the bytes that the table's pointers refer to, so they must live as long as
    // the loop. Taking `constData()` from a temporary `toUtf8()` would leave the pointer dangling
    // at the end of its statement.
    const QByteArray a = autorizada.toUtf8(), c = cancelada.toUtf8(), da = devolucaoAtiva.toUtf8(),
                     dc = devolucaoCancelada.toUtf8(), rs = ressarcimentoSim.toUtf8(),
                     rp = ressarcimentoPergunta.toUtf8(), n = nfe.toUtf8(), adiantamentoAlem = alem.toUtf8(),
                     adiantamentoAquem = aquem.toUtf8();
    // The rows are filled by position: a case that sets a late member has to write out those
    // before it, hence the `nullptr, false` ahead of a refund. Where a refusal stands with the
    // same state before and after, nothing may have changed.
    const Caso casos[] = {
        {"fecha", "A", "", kLotes, "", "F"},
        {"advertência", "A", "",
         "INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, "
         "sequencial_nota_entrada, tipo, situacao, tipo_divergencia) VALUES "
         "(nextval('xelpa_mat.sq_nota_entrada_divergencia'), %1, 'A', 'P', 'XX')",
         "", "V"},
        {"obrigatória", "A", "",
         "INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, "
         "sequencial_nota_entrada, tipo, situacao, tipo_divergencia) VALUES "
         "(nextval('xelpa_mat.sq_nota_entrada_divergencia'), %1, 'O', 'P', 'XX')",
         "", "D"},
        {"reabre", "F", "", kLotes, "", "A"},
        {"reclassificação", "A", "", kComposto, "", "F"},
        {"chave autorizada", "A", n.constData(), a.constData(), "", "F"},
        {"chave cancelada", "A", n.constData(), c.constData(),
         "Nota de Entrada {numero}, Chave de Acesso {chave} não pode ser fechada, pois encontra-se com a "
         "situação "
         "na sefaz de: CANCELADA!",
         "A"},
        {"api", "A", "",
         "UPDATE xelpa_mat.nota_entrada SET importacao_tramonel_api = 1 WHERE sequencial_nota_entrada = %1",
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o "
         "cadastro "
         "de Manutenção Nota Entrada! ",
         "A"},
        {"automática", "F", "",
         "UPDATE xelpa_mat.nota_entrada SET origem = 'A' WHERE sequencial_nota_entrada = %1",
         "Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor "
         "Verifique.",
         "F"},
        {"regra financeira", "A",
         "UPDATE xelpa.config_xelpa SET inicio_nova_dev_financeira = timestamp '2000-01-01'", kBoletim,
         "Atenção! Para continuar escolha a Regra Financeira na aba Dados!", "A"},
        {"devolução ativa", "F", "", da.constData(),
         "Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \nPor "
         "favor, "
         "verifique!",
         "F"},
        {"devolução cancelada", "F", "", dc.constData(), "", "A"},
        {"inventário", "A", kInventario, kProdutos,
         "Atenção! Não é possível Fechar a Nota pois existe o Inventário 990001 finalizado com data "
         "posterior a data "
         "de Entrada da Nota.",
         "A"},
        {"apuração", "F",
         "INSERT INTO xelpa_fis.apuracao_icms SELECT codigo_empresa, data_entrada - 1, data_entrada + 1, "
         "localtimestamp(0) FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 8",
         "",
         "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, "
         "reabra "
         "a apuração para prosseguir com a reabertura da Nota!",
         "F"},
        {"títulos aprovados", "F",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1; UPDATE xelpa_fin.parametros SET "
         "aprova_titulo_fechamento_nota = 0, permite_aprovacao_criador = 0",
         "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, "
         "sequencial_nota_entrada, numero_titulo, origem, valor, data_emissao, data_vencimento, "
         "codigo_indice, "
         "situacao_aprovacao) SELECT (SELECT coalesce(max(sequencial_titulo_pagar), 0) + 1 FROM "
         "xelpa_fin.titulo_pagar), codigo_empresa, codigo_fornecedor, %1, 'T' || %1, 'M', 150, data_emissao, "
         "date '2026-12-30', 1, 'A' FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1",
         "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o "
         "cancelamento da "
         "aprovação para depois reabrir a nota!",
         "F"},
        // The refund is what the advances bound to the invoice give beyond its total.
        {"ressarcimento", "A", rs.constData(), adiantamentoAlem.constData(), "", "F", nullptr, false,
         "500.00"},
        {"ressarcimento perguntado", "A", rp.constData(), adiantamentoAlem.constData(), "", "F",
         "Deseja gerar um ressarcimento neste valor?", false, "0.00"},
        {"adiantamento aquém do total", "A", rp.constData(), adiantamentoAquem.constData(), "", "F", nullptr,
         false, "0.00"},
        // An imported invoice's tax book is generated again from its items, reopening as closing.
        {"reabre importada", "F", "",
         "UPDATE xelpa_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = %1; "
         "DELETE FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1",
         "", "A", nullptr, false, nullptr, true},
        {"sem emissão", "A", "",
         "UPDATE xelpa_mat.nota_entrada SET data_emissao = NULL WHERE sequencial_nota_entrada = %1",
         "Data de Emissão deve ser preenchida! ", "F", nullptr, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The key passed is 0 because neither invoice exists yet, so these statements cannot
        // address a road's own invoice; those needing a model row read invoice 8.
        Comandos(Preenche(caso.global, 0));
        QStringList fotos;
        // Headless first, so `fotos[0]` is the service's snapshot and `fotos[1]` the editor's.
        for (const bool semTela : {true, false}) {
            // Each road gets an invoice of its own, since the first run would leave the state
            // already changed for the second.
            const int nota = NovaNota(QLatin1String(caso.situacao));
            Comandos(Preenche(caso.nota, nota));
            if (semTela) {
                const Saida s = SemTela(nota);
                // A rule that belongs to the editor must not surface here, so for such a case no
                // refusal is expected although the table holds its text.
                EXPECT_EQ(s.recusa, caso.soNaTela ? QString() : Texto(caso.recusa, nota));
                const QString r = QLatin1String(caso.resultado);
                // The run must report a divergence for warnings (V) as well as for mandatory ones
                // (D), and must not for the other outcomes.
                EXPECT_EQ(s.encontrouDivergencia, r == QLatin1String("D") || r == QLatin1String("V"));
            } else {
                NaTela(nota, caso);
            }
            // The roads part just for `soNaTela`: "sem emissão" ends in F without a screen and
            // remains in A in the editor.
            EXPECT_EQ(Coluna(nota, "situacao"),
                      QLatin1String(semTela || !caso.soNaTela ? caso.resultado : caso.situacao))
                << (semTela ? "sem tela" : "na tela");
            if (caso.ressarcimento) {
                EXPECT_EQ(Coluna(nota, "valor_ressarcimento"), QLatin1String(caso.ressarcimento));
            }
            if (caso.livroFiscal) {
                // Asks merely that the book exists; the snapshot compares the number of its rows
                // between the roads.
                EXPECT_GT(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE "
                                                "sequencial_nota_entrada = %1")
                                     .arg(nota))
                              .toInt(),
                          0);
            }
            fotos << FotoDaNota(nota);
        }
        // Where the editor alone refuses, the two invoices end differently by design, so their
        // snapshots cannot match.
        if (!caso.soNaTela) {
            EXPECT_EQ(fotos[0], fotos[1]);
        }
        // Settings and shared rows would otherwise reach the next case: the tax assessment left by
        // "apuração", for example, would also block the reopen in "títulos aprovados". Inventory
        // products are deleted before the inventory they refer to.
        Comandos(QStringLiteral(
            "UPDATE xelpa.config_xelpa SET valida_situacao_ne_fechamento = NULL, aprovacao_pagamento = NULL, "
            "inicio_nova_dev_financeira = NULL;"
            "UPDATE xelpa_mat.parametro_materiais SET ressarcimento_automatico = 'N';"
            "DELETE FROM xelpa_fin.titulo_pagar WHERE numero_titulo = 'ADT';"
            "DELETE FROM xelpa_fis.apuracao_icms; DELETE FROM xelpa_pcp.inventario_produto;"
            "DELETE FROM xelpa_pcp.inventario"));
    }
}

namespace regras {

// The database's facts as a test sets them.
class FonteFixa : public FonteFechamento {
public:
    // Null until a test sets it; the reply test puts 1 here so that `respostaSefaz` counts.
    QVariant validaSituacao;
    QString respostaSefaz = QStringLiteral("100|AUTORIZADA");
    bool quebraPeso = false;
    // Empty stands for no advance bound to the invoice, which is different from advances adding up
    // to zero.
    std::optional<core::Decimal> adiantamentos;
    GruposCategoria grupos;
    // Whether the invoice has a report, kept apart from `grupos.boletim`, which comes from its
    // category; the context carries the two as separate flags.
    bool boletim = false;
    // Takes the same letters as the database setting: "N" by default, "S" to refund without
    // asking, "P" to ask.
    QString ressarcimento = QStringLiteral("N");

    // Knows a single setting, by its exact upper-case name. Other columns come back null, as if
    // not configured.
    QVariant Config(const QString& coluna) override {
        return coluna == QLatin1String("VALIDA_SITUACAO_NE_FECHAMENTO") ? validaSituacao : QVariant();
    }
    QString SituacaoChave(const QVariant&, const QString&, const QString&) override { return respostaSefaz; }
    bool QuebraPeso(const QVariant&, const QVariant&) override { return quebraPeso; }
    // Empty means no linked return invoice. Inventory, assessments, titles and divergences are
    // answered in the same neutral way, so a refusal in these tests can be traced to the facts the
    // test itself set.
    std::optional<QString> SituacaoNotaDevolucao(const QVariant&) override { return std::nullopt; }
    std::optional<QString> InventarioFinalizado(const QVariant&, bool, const QVariant&) override {
        return std::nullopt;
    }
    ApuracoesFechadas Apuracoes(const QVariant&) override { return {}; }
    TitulosDaNota Titulos(const QVariant&, const QVariant&) override { return {}; }
    std::optional<core::Decimal> AdiantamentosVinculados(const QVariant&) override { return adiantamentos; }
    DivergenciasNota Divergencias(const QVariant&) override { return {}; }
    bool DivergenciasRecepcaoFisica(const QVariant&) override { return false; }
    bool DivergenciasTratadas(const QVariant&) override { return false; }
    QString FormaBaixarDivergencia(const QVariant&) override { return QStringLiteral("0"); }
    bool PossuiItemComposto(const QVariant&) override { return false; }
    bool PossuiBoletim(const QVariant&) override { return boletim; }
    GruposCategoria Grupos(const QVariant&, const QVariant&) override { return grupos; }
    QString RessarcimentoAutomatico(const QVariant&) override { return ressarcimento; }
};

// Answers every question with `sim` and keeps them.
class PerguntaFixa : public PerguntaFechamento {
public:
    explicit PerguntaFixa(bool sim)
        : m_sim(sim) {}
    // The text is kept before the answer is given, so a test can check the wording and also that
    // nothing was asked.
    bool Pergunta(const QString& texto) override {
        perguntas << texto;
        return m_sim;
    }
    QStringList perguntas;

private:
    bool m_sim;
};

// An invoice's header record in memory: open, of company 1, with its emission date.
struct Cabecalho {
    db::MemDataSet ds;
    // Builds the record without a database. Passing a null QVariant as `emissao` gives an invoice
    // without an emission date; columns not assigned below stay null.
    Cabecalho(const char* situacao, const QVariant& emissao = QDate(2026, 3, 2)) {
        // The fields have to be defined before Open, which fixes the structure of the in-memory
        // dataset.
        for (const char* c : {"SITUACAO", "ESPECIE", "CHAVE_ACESSO_NFE", "ORIGEM",
                              "REGRA_FINANCEIRA_DEVOLUCAO", "CGC_FORNECEDOR"})
            ds.AddField(QLatin1String(c), db::FieldType::String, 60);
        for (const char* c : {"CODIGO_EMPRESA", "NOTA_ENTRADA", "IMPORTACAO_TRAMONEL_API",
                              "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA"})
            ds.AddField(QLatin1String(c), db::FieldType::Integer);
        for (const char* c : {"DATA_EMISSAO", "DATA_ENTRADA"})
            ds.AddField(QLatin1String(c), db::FieldType::Date);
        for (const char* c : {"VALOR_RESSARCIMENTO", "VALOR_TOTAL"})
            ds.AddField(QLatin1String(c), db::FieldType::BCD);
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QLatin1String(situacao));
        // Lower case, where the database cases write 'NFE'; the reply test still expects the key
        // to be checked for this record.
        ds.FieldByName(QStringLiteral("ESPECIE")).SetAsString(QStringLiteral("nfe"));
        ds.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))
            .SetAsString(QStringLiteral("41260000000000000000000000000000000000000077"));
        ds.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("M"));
        ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(1);
        ds.FieldByName(QStringLiteral("NOTA_ENTRADA")).SetValue(4711);
        ds.FieldByName(QStringLiteral("DATA_EMISSAO")).SetValue(emissao);
        ds.FieldByName(QStringLiteral("DATA_ENTRADA")).SetValue(QDate(2026, 3, 3));
        // The base of the refund sums: advances of 1234.5 exceed it by 234.5.
        ds.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(core::Decimal::FromString("1000"));
        // Ends the insertion, so the service finds a stored current record rather than one still
        // being edited.
        ds.Post();
    }
};

// The rules that tell a run without a screen from the editor, over facts in memory.
TEST(FechamentoNotaRegras, WithoutAScreenTheWeightLossAndTheEmissionDateDoNotStopTheClose) {
    struct Caso {
        const char* nome;
        bool quebraPeso;
        bool semEmissao;
        QString recusaNaTela;
    };
    const Caso casos[] = {
        {"quebra de peso", true, false,
         QStringLiteral("Existe divergência, por favor verificar na aba conferência, detalhes da recepção "
                        "física (Diferença)!")},
        {"sem emissão", false, true, QStringLiteral("Data de Emissão deve ser preenchida! ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const bool semTela : {false, true}) {
            // A new header for each pass, so nothing done to the record in the first can influence
            // the second.
            Cabecalho cab("A", c.semEmissao ? QVariant() : QVariant(QDate(2026, 3, 2)));
            FonteFixa fonte;
            fonte.quebraPeso = c.quebraPeso;
            fonte.grupos.boletim = true;
            PerguntaFechamentoSemTela pergunta;
            FechamentoNota servico(cab.ds, fonte, pergunta);
            ContextoFechamento contexto = ContextoFechamentoSemTela(cab.ds, 77, fonte);
            // Set after the helper has built the context, which turns the flag on; for the first
            // pass it is overwritten to make the service apply the editor's rules without an
            // editor.
            contexto.semTela = semTela;
            try {
                const PlanoFechamento plano = servico.Verifica(contexto);
                // Reached just when `Verifica` did not refuse, which is right for the headless
                // pass alone; the catch below asserts the reverse.
                EXPECT_TRUE(semTela);
                // The weight loss is not forgotten when it does not stop the close: the plan still
                // carries it to the caller.
                EXPECT_EQ(plano.quebraPeso, c.quebraPeso);
            } catch (const RecusaFechamento& r) {
                EXPECT_FALSE(semTela);
                EXPECT_EQ(r.Message(), c.recusaNaTela);
                EXPECT_EQ(r.tipo, ui::mtError);
            }
        }
    }
}

TEST(FechamentoNotaRegras, TheTaxAuthorityReplyAndTheRefundQuestion) {
    // A reply without "|" and without "AUTORIZADA" names no state.
    {
        // The inner block keeps this header and its facts apart from those of the refund cases
        // below.
        Cabecalho cab("A");
        FonteFixa fonte;
        fonte.validaSituacao = 1;
        // With no bar to part code from state, the state comes out empty and the refusal ends in
        // ": !". The reply still refuses the close, although what it says is not quoted.
        fonte.respostaSefaz = QStringLiteral("CANCELADA");
        PerguntaFechamentoSemTela pergunta;
        FechamentoNota servico(cab.ds, fonte, pergunta);
        try {
            servico.Verifica(ContextoFechamentoSemTela(cab.ds, 77, fonte));
            // Without this line a missing refusal would pass unnoticed. It does not end the test,
            // so the refund cases still run.
            ADD_FAILURE() << "no refusal";
        } catch (const RecusaFechamento& r) {
            // Number 4711 and the key are those written by `Cabecalho`.
            EXPECT_EQ(r.Message(), QStringLiteral("Nota de Entrada 4711, Chave de Acesso "
                                                  "41260000000000000000000000000000000000000077 não pode ser "
                                                  "fechada, pois encontra-se com a situação na sefaz de: !"));
        }
    }
    // The refund the company asks about: what the bound advances give beyond the invoice's total of
    // 1,000.00. Yes refunds it, No (always, without a screen) refunds nothing; an automatic refund asks
    // nothing; advances that do not exceed the total refund nothing and ask nothing.
    struct Caso {
        const char* parametro;
        const char* adiantamentos;
        // The answer held ready. In the "S" row it is No and the refund is still 234.5, which
        // shows that the answer was not consulted.
        bool sim;
        const char* valor;
        bool pergunta;
    };
    // 1234.5 less 1000 leaves 234.5. Exactly 1000 is the boundary and does not count as exceeding.
    // 999.99 would give -0.01, and the plan must hold 0 rather than a negative refund.
    const Caso casos[] = {{"P", "1234.5", true, "234.5", true},
                          {"P", "1234.5", false, "0", true},
                          {"S", "1234.5", false, "234.5", false},
                          {"P", "1000", true, "0", false},
                          {"S", "999.99", true, "0", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.parametro << c.adiantamentos << c.sim);
        Cabecalho cab("A");
        FonteFixa fonte;
        fonte.ressarcimento = QLatin1String(c.parametro);
        fonte.adiantamentos = core::Decimal::FromString(c.adiantamentos);
        PerguntaFixa pergunta(c.sim);
        FechamentoNota servico(cab.ds, fonte, pergunta);
        const PlanoFechamento plano = servico.Verifica(ContextoFechamentoSemTela(cab.ds, 77, fonte));
        // Checked before it is dereferenced, and fatal for that reason. A refund of nothing must
        // still be present in the plan as 0.
        ASSERT_TRUE(plano.ressarcimento);
        EXPECT_EQ(*plano.ressarcimento, core::Decimal::FromString(c.valor));
        // Compares the whole list, so a question put twice fails as well. One fixed text is enough
        // because the rows that ask share the advance of 1234.5; its amounts are in Brazilian
        // notation, with a point for thousands and a comma for decimals.
        EXPECT_EQ(pergunta.perguntas,
                  c.pergunta
                      ? QStringList{QStringLiteral(
                            "O(s) adiantamentos(s) selecionados(s) de (R$ 1.234,50) ultrapassam o Valor do "
                            "Acerto (R$ 1.000,00), restando um Saldo a Compensar de (R$ 234,50).  Deseja "
                            "gerar um ressarcimento neste valor?")}
                      : QStringList{});
    }
}

// Examines the context by itself: no service is created, so these are the choices made for a
// caller who has no buttons to press.
TEST(FechamentoNotaRegras, WithoutAScreenTheStateChoosesTheDirectionAndTheCategoryTheGroups) {
    // A, D, V and O lead to a close; F, C and R lead to a reopen.
    const std::pair<const char*, bool> estados[] = {{"A", true},  {"D", true},  {"V", true}, {"O", true},
                                                    {"F", false}, {"C", false}, {"R", false}};
    for (const auto& [situacao, fechar] : estados) {
        Cabecalho cab(situacao);
        FonteFixa fonte;
        // The groups and the report are switched on so that the flags checked below must have come
        // from the facts and not from defaults.
        fonte.grupos = {true, true};
        fonte.boletim = true;
        fonte.ressarcimento = QStringLiteral("P");
        const ContextoFechamento c = ContextoFechamentoSemTela(cab.ds, 77, fonte);
        EXPECT_EQ(c.fechar, fechar) << situacao;
        EXPECT_TRUE(c.semTela && c.grupoBoletim && c.grupoRegraFinanceira && c.possuiBoletim);
        EXPECT_EQ(c.ressarcimentoAutomatico, QStringLiteral("P"));
        // The key comes from the argument: the in-memory header has no column for it.
        EXPECT_EQ(c.nota, QVariant(77));
        // The helper leaves this flag off, whatever the state or the facts.
        EXPECT_FALSE(c.grava);
    }
}

} // namespace regras

} // namespace
} // namespace conferencia
