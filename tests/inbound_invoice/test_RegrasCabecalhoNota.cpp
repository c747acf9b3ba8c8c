// The header's save rules as a service: every refusal is the same text through the register (the
// form asks and shows) and without any form (the register's record on a dataset of its own, the
// database port, every question answered No); the warning that lets an import go on, the Multi CT-e
// batch, a save without a form, and a producer's state taken from the property's city.
#include "support/DemoFixture.h"

#include "framework/Rotinas.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/db/Connection.h"
#include "platform/ui/DBEdit.h"
#include "support/RowPicture.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <tuple>

using namespace xelpa;

namespace registro {
namespace {

// How the register shows a refusal.
enum class Mostra { Aviso, Erro, Advertencia, Pergunta };

// Declared ahead because a case's functions take the fixture by reference, while the fixture's own
// methods take a case.
class RegrasCabecalhoTest;

// A case: the demo invoice copied, what changes in the database and in the record (in edit), the
// editor's state (as a record without a screen gives it, then changed), and the refusal's text.
struct Caso {
    // Goes into the trace of the loop, so a failed expectation names the case it belongs to.
    const char* nome;
    // The demo invoice NovaNota copies for the case. A copy of 8 also gets supplier 113 from the
    // test, so the SQL of such a case can name 113 outright.
    int modelo;
    // Runs once, inside the case's transaction and before the record is opened either way, so both
    // runs see the same database. May be left empty.
    std::function<void(RegrasCabecalhoTest&, int chave)> banco;
    // Runs twice, on the record without a form and then on the register's, each time right after
    // Edit. It must therefore depend on nothing but the dataset it is given.
    std::function<void(db::DataSet&)> registro;
    // Runs once, in the pass without a form. The state it leaves is then copied onto the editor,
    // so the change reaches the second pass too.
    std::function<void(EstadoCabecalho&)> estado;
    // Compared whole, so trailing spaces and the carriage returns inside a text count.
    QString texto;
    // Cases that leave this out expect a plain warning with an OK button. The value also picks the
    // answer given through the register: No for a question, OK for the rest.
    Mostra mostra = Mostra::Aviso;
};

// The register's record of one invoice with no form, as the importers open it: by its key, a
// dataset and update object of its own.
struct SemForm {
    // The query and its update object are kept together so that both last as long as the record is
    // in use.
    db::Query q;
    db::UpdateSql upd;
    // Preparing comes before opening, and the two are separate calls: once prepared, the same
    // query can be opened again for another key, as the comparison with the register's rows does
    // from a start at key 0.
    explicit SemForm(int chave) {
        PreparaCabecalhoNotaPorChave(q, upd);
        AbreCabecalhoNotaPorChave(q, chave);
    }
};

// Sets a field by name, with a null variant meaning "clear it". Poe(q, "CODIGO_FORNECEDOR",
// QVariant()) empties the supplier, while a value such as 99 is assigned.
void Poe(db::DataSet& q, const char* campo, const QVariant& valor) {
    db::Field& f = q.FieldByName(QLatin1String(campo));
    if (valor.isNull())
        f.Clear();
    else
        f.SetValue(valor);
}

// Fixture that puts one case through the save rules twice. SemTela calls the rules directly on a
// record of its own and hands back the state it used; ComForm then puts that state on the editor
// and posts through the register, so a difference in text can only come from the road taken. The
// public helpers are there for the case functions, which are not members.
class RegrasCabecalhoTest : public DemoTest {
public:
    void Executa(const QString& sql) { Sql(sql); }
    QString Valor(const QString& sql) { return Scalar(sql); }
    // The invoice's category becomes a copy of its own with the given switches.
    void CategoriaCom(int chave, const QString& flags) {
        // The invoice's present category is the model for the copy, so whatever the flags don't
        // mention stays as the invoice had it.
        const QString atual =
            Valor(QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada WHERE "
                                 "sequencial_nota_entrada = %1")
                      .arg(chave));
        // The switches go on a new category and just this invoice is pointed at it. Changing the
        // shared category would alter the rules for other invoices that use it.
        const int nova = NovaCategoria(atual.toInt(), flags);
        Executa(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 WHERE "
                               "sequencial_nota_entrada = %2")
                    .arg(nova)
                    .arg(chave));
    }

    // Another invoice of the same party, number, series and origin whose species differs in case.
    void Parecida(int chave) {
        // The new key is the old one plus 100000, so invoice 450 gets the twin 100450. Lowering
        // the species turns NFS into nfs, the one compared value that differs; a species already
        // in lower case would give an exact duplicate instead.
        Executa(
            QStringLiteral("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                           "codigo_fornecedor, sequencial_categoria_entrada, nota_entrada, serie, especie, "
                           "origem, situacao) SELECT sequencial_nota_entrada + 100000, codigo_empresa, "
                           "codigo_fornecedor, sequencial_categoria_entrada, nota_entrada, serie, "
                           "lower(especie), origem, situacao FROM xelpa_mat.nota_entrada "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(chave));
    }
    // A reception of the invoice's goods from supplier 113 on the given day (SQL).
    void Recepcao(int chave, int id, const QString& dia) {
        // The day is spliced in as SQL, not as a value. The caller can pass a column, as
        // data_entrada for the invoice's own entry day, or a literal that brings its own quotes,
        // as '2020-01-02'.
        Executa(QStringLiteral("INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, "
                               "id_entidade, numero_nota_entrada, serie, tipo_documento, data_recepcao) "
                               "SELECT %1, codigo_empresa, 113, nota_entrada, serie, 'N', %2 "
                               "FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %3")
                    .arg(id)
                    .arg(dia)
                    .arg(chave));
    }

    // A 44-digit key of the given issuer and document, with its check digit.
    static QString Chave(int uf, const QDate& emissao, const QString& documento, int modelo, int serie,
                         int numero) {
        // Emission type 1 and a fixed code after the number.
        const QString base = QStringLiteral("%1%2%3%4%5%6")
                                 .arg(uf, 2, 10, QLatin1Char('0'))
                                 .arg(emissao.toString(QStringLiteral("yyMM")))
                                 .arg(documento.rightJustified(14, QLatin1Char('0')))
                                 .arg(modelo, 2, 10, QLatin1Char('0'))
                                 .arg(serie, 3, 10, QLatin1Char('0'))
                                 .arg(numero, 9, 10, QLatin1Char('0')) +
                             QStringLiteral("112345678");
        // The base has 2 + 4 + 14 + 2 + 3 + 9 + 9 = 43 digits and the check digit makes 44. State
        // 41, January 2020, model 55, series 1 and number 1 give 41, 2001, the document, 55, 001,
        // 000000001 and the fixed tail. A shorter document is filled with zeros on the left; one
        // over 14 digits would not be cut and would spoil the length.
        return base + Modulo11(base, 9, false);
    }

protected:
    void TearDown() override { DemoTest::TearDown(); }

    // The state of the case as a record without a screen gives it, then the case's changes.
    EstadoCabecalho EstadoDo(const Caso& c, db::DataSet& q) {
        FonteCabecalhoBanco fonte;
        // Taken from the record after the case has changed it, so the state starts out in
        // agreement with what the rules will read there.
        EstadoCabecalho e = EstadoSemTela(q, fonte);
        // The case's changes come last and so win over what the record gave.
        if (c.estado)
            c.estado(e);
        return e;
    }

    // Without a form: the text the refusal raises with (empty when the rules pass).
    QString SemTela(const Caso& c, int chave, EstadoCabecalho& estado) {
        // The record lives just for this call and is never posted, so what the case puts in it
        // does not reach the database.
        SemForm f(chave);
        f.q.Edit();
        if (c.registro)
            c.registro(f.q);
        // Handed out before the rules run, because a refusal leaves by exception and the caller
        // needs the state in that case above all.
        estado = EstadoDo(c, f.q);
        FonteCabecalhoBanco fonte;
        PerguntadorSemTela semTela;
        try {
            RegrasCabecalhoNota(fonte, semTela).AntesDeGravar(f.q, estado);
        } catch (const core::Exception& e) {
            // The rules should refuse with their own exception type. Another one is reported here,
            // but its text is still returned so the caller's comparison shows it as well.
            EXPECT_NE(dynamic_cast<const RecusaCabecalho*>(&e), nullptr) << e.what();
            return e.Message();
        }
        // Reached when nothing was refused. As each case expects a text, the empty string fails
        // the comparison.
        return {};
    }

    // The editor as the state says: what the register's adapter gathers is then that state.
    static void PoeNoEditor(TF_Nota_Entrada_Novo& lista, const EstadoCabecalho& e, int chave) {
        // Reaches the editor through its global pointer, so the register must have been opened
        // before this is called.
        EditorNotaEntrada& ed = *F_Nota_Entrada_Detalhe_Novo;
        ed.ErroChaveAcessoSefaz = e.situacaoChaveSefaz;
        ed.vNFE_Produtor_Rural = e.produtorRural;
        lista.notaGeradaPorImportacao = e.geradaPorImportacao;
        // The party's kind is carried by the caption text: "Cliente" selects the client, anything
        // else the supplier.
        ed.HabilitaFornecedorOuCliente(e.legendaParte == QLatin1String("Cliente") ? 1 : 0);
        // The button's caption stands for the invoice being closed or open: a closed one offers to
        // reopen, an open one to close.
        ed.b_conferir_nota->setText(e.fechada ? QStringLiteral("&Reabrir Nota")
                                              : QStringLiteral("&Fechar Nota"));
        // The edit and the flag are set together, since the editor holds the fact that the key is
        // typed in both places.
        ed.DBEdit_ChaveAcessoNFe->setEnabled(e.chaveDigitada);
        ed.chaveDigitavel = e.chaveDigitada;
        ed.plano_contas_unificado = e.planoContasUnificado;
        ed.contrato_despesa = e.contratoDespesa;
        ed.valida_ordem_compra_animais = e.validaOrdemCompraAnimais;
        // Closed and opened again with this invoice's key. The editor lives across the cases, so
        // the rows of the previous case's invoice would otherwise still be there.
        ed.qryOrdCompAnimais->Close();
        ed.qryOrdCompAnimais->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetAsInteger(chave);
        ed.qryOrdCompAnimais->Open();
        lista.vFluxoEntrada = e.fluxoEntrada;
        lista.Combo_Empresa->SetKeyValue(e.empresaDocumento);
    }

    // Through the register (the editor not shown): the message the post showed before it aborted.
    ui::Message ComForm(TF_Nota_Entrada_Novo& lista, const Caso& c, int chave,
                        const EstadoCabecalho& estado) {
        lista.Q_ConfigXelpa->Close(); // read again with the list, as a register opened now would
        Posiciona(lista, chave);
        db::Query& q = *lista.Q_Nota_Entrada;
        PoeNoEditor(lista, estado, chave);
        q.Edit();
        // The same changes the record without a form received, now on the register's own row.
        if (c.registro)
            c.registro(q);
        // The party comes from the state of the first run, so both runs judge the same party even
        // when the case has emptied it.
        F_Nota_Entrada_Detalhe_Novo->DBEdit1->setText(estado.parte);
        // The answer has to be waiting before Post, which shows the message and needs a reply at
        // once. No to a question matches the run without a form, where every question is answered
        // No.
        dialogs.ExpectAny(c.mostra == Mostra::Pergunta ? ui::mrNo : ui::mrOk);
        // The register has already shown the reason, so what leaves Post is the silent abort and
        // the text must be taken from the recorded dialogs.
        EXPECT_THROW(q.Post(), core::EAbort);
        EXPECT_NE(q.State(), db::DataSetState::Browse);
        // Drops the refused edit, so the register can move to the next case's invoice with nothing
        // pending.
        q.Cancel();
        // With no message shown an empty one is returned, which fails the comparison of texts
        // instead of reading the last entry of an empty list.
        return dialogs.Messages().isEmpty() ? ui::Message() : dialogs.Messages().last();
    }
};

// The invoice's category asks for the physical reception, which the given day's reception holds.
std::function<void(RegrasCabecalhoTest&, int)> recepcaoFisica(int id, const char* dia) {
    // The function runs long after this call has returned, so it keeps copies. For the day that is
    // a copy of the pointer, which is why callers pass string literals.
    return [id, dia](RegrasCabecalhoTest& t, int chave) {
        t.CategoriaCom(chave, QStringLiteral("possui_recepcao_fisica = 1"));
        t.Recepcao(chave, id, QLatin1String(dia));
    };
}

// Must stand before the table of cases: the expected text of the denied key is built from it while
// the table is initialised, and objects in one source file are initialised in the order written.
const QString kChaveQualquer = QStringLiteral("41260111222333000181550010000880011000880015");

// Invoice 8 is a service invoice on paper (model 01) of supplier 113; invoice 1 a cattle NF-e
// (model 55); invoice 9 a freight CT-e (model 57); invoice 11 a client's return NF-e.
const Caso kCasos[] = {
    {"API contábil",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "IMPORTACAO_TRAMONEL_API", 1); },
     {},
     QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção "
                    "utilizar o cadastro de Manutenção Nota Entrada! "),
     Mostra::Erro},
    {"empresa não cadastrada",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "CODIGO_EMPRESA", 99); },
     {},
     QStringLiteral("Empresa não permitida ou não cadastrada!"),
     Mostra::Erro},
    {"chave denegada",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer); },
     [](EstadoCabecalho& e) { e.situacaoChaveSefaz = QStringLiteral("DENEGADA "); },
     QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + kChaveQualquer +
         QStringLiteral(" pois ela se encontra com a situação DENEGADA, na SEFAZ! Por favor,verifique! ")},
    {"série de produtor",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "SERIE", QStringLiteral("970")); },
     [](EstadoCabecalho& e) { e.produtorRural = 1; },
     QStringLiteral(
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique "
         "configuração nos Parametros Comerciais, aba Faturamento!")},
    {"sem parte",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "CODIGO_FORNECEDOR", QVariant()); },
     {},
     QStringLiteral("Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada")},
    {"espécie parecida",
     8,
     [](RegrasCabecalhoTest& t, int chave) { t.Parecida(chave); },
     {},
     {},
     QStringLiteral(
         "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
         "maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?"),
     Mostra::Pergunta},
    {"fornecedor inativado",
     8,
     [](RegrasCabecalhoTest& t, int) {
         // Switches off the entity behind the supplier. The supplier's own record has a status
         // too, which the case "fornecedor inativo" changes and which gives another text.
         t.Executa(QStringLiteral("UPDATE xelpa_ven.entidade SET ativa = 0 WHERE id_entidade = 113"));
     },
     {},
     {},
     QStringLiteral(
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
    {"transportadora inativada",
     8,
     [](RegrasCabecalhoTest& t, int) {
         t.Executa(QStringLiteral("UPDATE xelpa_ven.entidade SET ativa = 0 WHERE id_entidade = 103"));
     },
     [](db::DataSet& q) {
         // Switching entity 103 off is not enough; the record has to name it as its carrier for
         // the check to concern it.
         Poe(q, "SEQUENCIAL_TRANSPORTADORA", 103);
         Poe(q, "RAZAO_SOCIAL", QStringLiteral("Transportadora Rota Sul Ltda"));
     },
     {},
     QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
                    "Entidades! ")},
    {"solicitante inativado",
     8,
     [](RegrasCabecalhoTest& t, int) {
         // The requester is an employee, so the entity to switch off is found through employee 1,
         // the same one the record is then given.
         t.Executa(
             QStringLiteral("UPDATE xelpa_ven.entidade SET ativa = 0 WHERE id_entidade = "
                            "(SELECT id_entidade FROM xelpa_rh.funcionario WHERE codigo_funcionario = 1)"));
     },
     [](db::DataSet& q) {
         Poe(q, "CODIGO_FUNCIONARIO", 1);
         Poe(q, "NOME", QStringLiteral("Solicitante"));
     },
     {},
     QStringLiteral(
         "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
    {"sem modelo",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "CODIGO_MODELO_DOCUMENTO", QVariant()); },
     {},
     QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! ")},
    {"fornecedor inativo",
     8,
     [](RegrasCabecalhoTest& t, int) {
         // Here the entity stays active and the supplier record alone is set to 'I', so the
         // earlier check on the entity passes and the one on the supplier is reached.
         t.Executa(
             QStringLiteral("UPDATE xelpa_mat.fornecedor SET situacao = 'I' WHERE codigo_fornecedor = 113"));
     },
     {},
     {},
     QStringLiteral("Fornecedor inexistente ou inativo!")},
    {"sem chave",
     1,
     {},
     {},
     {},
     QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!")},
    {"série com letra",
     1,
     {},
     [](db::DataSet& q) {
         // A key is filled in first because a model 55 invoice without one is refused for that, as
         // the case before shows, and the series would not be reported.
         Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer);
         Poe(q, "SERIE", QStringLiteral("1A"));
     },
     {},
     QStringLiteral("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!")},
    {"estado desconhecido",
     1,
     {},
     [](db::DataSet& q) {
         Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer);
         // XX stands in no row of the state table. The next case uses SC, which exists but lacks
         // its agency code, and so gets a different refusal.
         Poe(q, "UF_CLIENTE_FORNECEDOR", QStringLiteral("XX"));
     },
     {},
     QStringLiteral(
         "Estado (XX) Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor "
         "Verifique o Cadastro!")},
    {"estado sem órgão",
     1,
     [](RegrasCabecalhoTest& t, int) {
         // Emptied for the length of the case; the rollback at its end gives the state its code
         // back.
         t.Executa(QStringLiteral("UPDATE xelpa_mat.estado SET codigo_orgao_sefaz = NULL WHERE uf = 'SC'"));
     },
     [](db::DataSet& q) {
         Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer);
         Poe(q, "UF_CLIENTE_FORNECEDOR", QStringLiteral("SC"));
     },
     {},
     QStringLiteral(
         "É Necessário informar o Código do Orgão Sefaz para o Estado SC, Esse Código deve ser informado "
         "no Cadastro de estado!")},
    {"complemento de si mesma",
     8,
     {},
     [](db::DataSet& q) {
         // The invoice's own number and series are set along with those of the complement, so that
         // 7777/1 meets 7777/1 whatever the copy was numbered.
         Poe(q, "NOTA_ENTRADA", 7777);
         Poe(q, "SERIE", QStringLiteral("1"));
         Poe(q, "NOTA_COMPLEMENTO", 7777);
         Poe(q, "SERIE_COMPLEMENTO", QStringLiteral("1"));
     },
     {},
     QStringLiteral("O N° da NF(7777/1) não pode ser igual ao N° da NF Complementar(7777/1)"),
     Mostra::Advertencia},
    {"ordem emitida depois",
     8,
     [](RegrasCabecalhoTest& t, int chave) {
         t.CategoriaCom(chave, QStringLiteral("validar_emissao_ordem_compra = 1"));
         // Thirty days ahead of the database clock, so the order is later than the invoice's
         // emission without a fixed date that would age.
         t.Executa(
             QStringLiteral("INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, "
                            "codigo_fornecedor, codigo_empresa, data_emissao) "
                            "VALUES (2099, 77001, 113, 2, localtimestamp(0) + interval '30 days')"));
         // Ties the order to the invoice by the year and number inserted just above; an order that
         // is not tied to it would have no bearing on this invoice.
         t.Executa(QStringLiteral("INSERT INTO xelpa_mat.ordem_compra_entregue VALUES (%1, 2099, 77001)")
                       .arg(chave));
     },
     {},
     {},
     QStringLiteral("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !")},
    {"recepção não informada",
     8,
     [](RegrasCabecalhoTest& t, int chave) {
         // The category asks for a reception and none is inserted, which is the whole case. The
         // next one is the reverse: a reception exists and the state's entry flow has no use for
         // it.
         t.CategoriaCom(chave, QStringLiteral("solicita_numero_recepcao = 1"));
     },
     {},
     {},
     QStringLiteral(
         "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta "
         "nota.\rInforme uma Recepção!")},
    {"recepção de quem não movimenta estoque",
     8,
     [](RegrasCabecalhoTest& t, int chave) { t.Recepcao(chave, 9001, QStringLiteral("data_entrada")); },
     {},
     [](EstadoCabecalho& e) { e.fluxoEntrada = QStringLiteral("EN"); },
     QStringLiteral(
         "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta "
         "nota.\rNão é possível gravar a nota.")},
    {"conta contábil inválida",
     8,
     {},
     [](db::DataSet& q) { Poe(q, "CODIGO_EMPENHO", 999999); },
     [](EstadoCabecalho& e) { e.planoContasUnificado = 1; },
     QStringLiteral(
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
         "necessário configurá-la no cadastro de Plano de Contas! ")},
    {"complemento de devolução sem origem", 11,
     [](RegrasCabecalhoTest& t, int chave) { t.CategoriaCom(chave, QStringLiteral("nota_complemento = 1")); },
     [](db::DataSet& q) {
         // Set in the record only. The row in the database stays 'A', which the test reads after
         // the refusal to show that nothing was written.
         Poe(q, "SITUACAO", QStringLiteral("F"));
         // A number and series no invoice has; the refusal quotes them back as 424242-9.
         Poe(q, "NOTA_COMPLEMENTO", 424242);
         Poe(q, "SERIE_COMPLEMENTO", QStringLiteral("9"));
     },
     [](EstadoCabecalho& e) { e.chaveDigitada = false; },
     QStringLiteral(
         "A categoria Informada (DEVOLUÇÃO DE VENDA) é do tipo \"Nota de Complemento\" e necessita da NF "
         "de Origem. \rA NF informada (424242-9) não existe."),
     Mostra::Advertencia},
    {"sem ordem de compra de animais",
     8,
     [](RegrasCabecalhoTest& t, int chave) {
         t.CategoriaCom(chave, QStringLiteral("exige_ordem_compra_animais = 1"));
     },
     {},
     {},
     QStringLiteral(
         "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!")},
    {"total negativo",
     8,
     {},
     [](db::DataSet& q) {
         // One cent below zero, the nearest refused value at two decimals, set as an exact decimal
         // so that no rounding can bring it to zero.
         q.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(core::Decimal::FromString("-0.01"));
     },
     {},
     QStringLiteral(
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos "
         "Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor "
         "Negativo!")},
    {"timbrado desconhecido",
     8,
     [](RegrasCabecalhoTest& t, int) {
         // Changes the setting for the whole installation, which is harmless here because the case
         // ends in a rollback.
         t.Executa(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 5860"));
     },
     [](db::DataSet& q) { Poe(q, "NUMERO_TIMBRADO", QStringLiteral("12345678")); },
     {},
     QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!")},
    {"parcela do contrato vencida",
     8,
     [](RegrasCabecalhoTest& t, int chave) { t.CategoriaCom(chave, QStringLiteral("contrato_despesa = 1")); },
     [](db::DataSet& q) {
         Poe(q, "ID_CONTRATO", 1);
         // Counted back from the invoice's own entry date, so the case holds on whatever day it
         // runs: an entry on the 10th meets an instalment due on the 9th.
         Poe(q, "VENCIMENTO_PARCELA", q.FieldByName(QStringLiteral("DATA_ENTRADA")).AsDateTime().addDays(-1));
     },
     {},
     QStringLiteral(
         "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do "
         "título do contrato!")},
    {"categoria inativa",
     8,
     [](RegrasCabecalhoTest& t, int chave) { t.CategoriaCom(chave, QStringLiteral("ativa = 0")); },
     {},
     {},
     QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!")},
    {"emissão depois da recepção física",
     8,
     recepcaoFisica(9002, "'2020-01-02'"),
     {},
     {},
     QStringLiteral(
         "Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota está "
         "maior que a Data da Recepção Física das mercadorias! Recepção Física no. 9002 feita na data: "
         "02/01/2020! Verifique!")},
    {"data da recepção física",
     8,
     recepcaoFisica(9003, "'2099-03-04'"),
     {},
     {},
     QStringLiteral(
         "Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! "
         "Recepção Física no. 9003 feita na data: 04/03/2099! Deseja atualizar a Data Entrada da Nota? "
         "(S/N)"),
     Mostra::Pergunta},
    {"CT-e sem município de origem",
     9,
     {},
     [](db::DataSet& q) {
         // Both cities are emptied but the expected text names the origin, so that is the one
         // reported when neither is given.
         Poe(q, "ORIGEM_FRETE", QVariant());
         Poe(q, "DESTINO_FRETE", QVariant());
     },
     [](EstadoCabecalho& e) { e.chaveDigitada = false; },
     QStringLiteral(
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. "
         "Por favor, verifique!")},
};

// Runs the table of cases through one open register. Each case gets its own transaction, a fresh
// copy of an invoice and its database changes, then the run without a form, the run through the
// register, and a rollback.
TEST_F(RegrasCabecalhoTest, EveryRefusalIsTheSameTextWithAFormAndWithout) {
    // The register commits the session when it goes: it lives across the cases.
    auto lista = Abre(false);
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nome);
        // Each case's changes are undone before the next.
        Db().StartTransaction();
        // Copied inside the transaction, so the rollback removes the invoice along with the case's
        // other changes.
        const int chave = NovaNota(c.modelo, QStringLiteral("A"), false);
        if (c.modelo == 8)
            Executa(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = 113 "
                                   "WHERE sequencial_nota_entrada = %1")
                        .arg(chave));
        if (c.banco)
            c.banco(*this, chave);
        // Taken after the case has prepared the database, so that any difference found later comes
        // from the two runs.
        const testsupport::RowPicture antes(TabelasDaGravacao());
        EstadoCabecalho estado;
        // This run has to be first: it fills the state that the run through the register is set up
        // from.
        EXPECT_EQ(SemTela(c, chave, estado), c.texto) << "without a form";
        EXPECT_TRUE(dialogs.Messages().isEmpty()) << "without a form nothing is shown";

        const ui::Message m = ComForm(*lista, c, chave, estado);
        EXPECT_EQ(m.text, c.texto) << "through the register";
        // A warning and an error use the same kind of dialog and differ in type alone; the box is
        // told by its caption and the question by its Yes and No buttons.
        switch (c.mostra) {
        case Mostra::Aviso:
        case Mostra::Erro:
            EXPECT_EQ(m.kind, ui::MessageKind::MessageDlg);
            EXPECT_EQ(m.type, c.mostra == Mostra::Erro ? ui::mtError : ui::mtWarning);
            EXPECT_EQ(m.buttons, ui::mbOK);
            break;
        case Mostra::Advertencia:
            EXPECT_EQ(m.kind, ui::MessageKind::MessageBox);
            EXPECT_EQ(m.caption, ui::kCaptionAdvertencia);
            break;
        case Mostra::Pergunta:
            EXPECT_EQ(m.buttons, ui::mbYesNo);
            break;
        }
        // One message exactly: a refusal must not be preceded by another warning or followed by a
        // second dialog.
        EXPECT_EQ(dialogs.Messages().size(), 1);
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        // Empties the recorded messages, on which both the count of one and the check that nothing
        // is shown without a form rely in the next case.
        dialogs.Reset();
        // Read inside the still open transaction, so even a write that was not committed would
        // show.
        EXPECT_EQ(Valor(QStringLiteral(
                            "SELECT situacao FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                            .arg(chave)),
                  QStringLiteral("A"))
            << "a refusal writes nothing";
        EXPECT_TRUE(antes.Unchanged()) << "a refusal writes nothing";
        Db().Rollback();
    }
}

// The facts every run of the rules reads, read ahead together, are those read alone; each is
// answered once from what was read ahead (a later call, and a call after the run forgot them, read
// the database again), and a read ahead that fails raises nothing and leaves each fact to be read
// alone.
TEST_F(RegrasCabecalhoTest, TheFactsReadAheadTogetherAreThoseReadAloneAndAnsweredOnce) {
    const int chave = NovaNota(8, QStringLiteral("A"), false);
    SemForm f(chave);
    const auto v = [&f](const char* nome) {
        return f.q.FieldByName(QLatin1String(nome)).Value();
    };
    const auto texto = [&f](const char* nome) {
        return f.q.FieldByName(QLatin1String(nome)).AsString();
    };
    FatosDoCabecalho fatos;
    // Filled by position, so the order must follow the members of the structure. The species goes
    // in lower case because the search for similar invoices ignores case.
    fatos.parecida = {v("CODIGO_EMPRESA"), v("CODIGO_FORNECEDOR"),       v("CODIGO_CLIENTE"),
                      v("NOTA_ENTRADA"),   v("SEQUENCIAL_NOTA_ENTRADA"), v("ID_PROPRIEDADE_RURAL"),
                      texto("SERIE"),      texto("ESPECIE").toLower(),   texto("ORIGEM")};
    fatos.partes = {{TipoParte::Fornecedor, v("CODIGO_FORNECEDOR")}};
    fatos.categoria = v("SEQUENCIAL_CATEGORIA_ENTRADA");
    fatos.fornecedor = v("CODIGO_FORNECEDOR");
    fatos.nota = chave;
    // Without a supplier the comparisons below would agree on having found nothing and prove
    // little.
    ASSERT_FALSE(fatos.fornecedor.isNull());
    // A similar invoice, so that the count read is not merely zero.
    NovaNota(8, QStringLiteral("A"), false);

    // This source is never told to read ahead, so its answers come from the database and serve as
    // the yardstick.
    FonteCabecalhoBanco sozinha;
    const auto confere = [&](FonteCabecalhoBanco& fonte, const char* caso) {
        SCOPED_TRACE(caso);
        const CategoriaCabecalho a = fonte.Categoria(fatos.categoria);
        const CategoriaCabecalho b = sozinha.Categoria(fatos.categoria);
        // Two categories that were not found would also be equal; this makes sure a real one was
        // read.
        EXPECT_TRUE(a.encontrada);
        // Compared member by member; a member added to the category has to be added to both lists
        // to be covered.
        EXPECT_EQ(std::tie(a.encontrada, a.devolucao, a.ativa, a.imprimeNota, a.atualizaEstoque, a.permitida,
                           a.possuiRecepcaoFisica, a.contratoDespesa),
                  std::tie(b.encontrada, b.devolucao, b.ativa, b.imprimeNota, b.atualizaEstoque, b.permitida,
                           b.possuiRecepcaoFisica, b.contratoDespesa));
        EXPECT_EQ(fonte.NotasParecidas(fatos.parecida), sozinha.NotasParecidas(fatos.parecida));
        EXPECT_EQ(fonte.ParteAtiva(TipoParte::Fornecedor, fatos.fornecedor),
                  sozinha.ParteAtiva(TipoParte::Fornecedor, fatos.fornecedor));
        EXPECT_EQ(fonte.FornecedorAtivo(fatos.fornecedor), sozinha.FornecedorAtivo(fatos.fornecedor));
        EXPECT_EQ(fonte.SituacaoNfe(chave), sozinha.SituacaoNfe(chave));
    };
    FonteCabecalhoBanco junta;
    junta.Antecipa(&fatos);
    confere(junta, "read ahead");
    // The first comparison used up the answers read ahead, so this one goes to the database and
    // must agree just the same.
    confere(junta, "asked again");

    const QString inativa = QStringLiteral("UPDATE xelpa_mat.fornecedor SET situacao = '%1' WHERE "
                                           "codigo_fornecedor = %2")
                                .arg(QStringLiteral("I"), fatos.fornecedor.toString());
    // The quotes are part of what is replaced, so the status value is the one thing that changes.
    // The copy keeps the first statement intact for its second use.
    const QString ativa = QString(inativa).replace(QStringLiteral("'I'"), QStringLiteral("'A'"));
    junta.Antecipa(&fatos);
    // Changed behind the source's back: if the first call still finds the supplier active, its
    // answer was read ahead; if the second does not, that answer was given once.
    Executa(inativa);
    EXPECT_TRUE(junta.FornecedorAtivo(fatos.fornecedor).has_value()) << "the answer read ahead";
    EXPECT_FALSE(junta.FornecedorAtivo(fatos.fornecedor).has_value()) << "read again";
    Executa(ativa);
    junta.Antecipa(&fatos);
    Executa(inativa);
    // A null pointer ends the run. The supplier was active when read ahead and is inactive now, so
    // finding it active here would mean the old answer had been kept.
    junta.Antecipa(nullptr);
    EXPECT_FALSE(junta.FornecedorAtivo(fatos.fornecedor).has_value()) << "forgotten when the run ended";
    // Active again before the last comparison, so that an active supplier is what both sources
    // have to find.
    Executa(ativa);

    FatosDoCabecalho falha = fatos;
    // Text where a number belongs makes the read ahead fail; the other facts are still good ones.
    falha.categoria = QStringLiteral("não é um número");
    EXPECT_NO_THROW(junta.Antecipa(&falha));
    // Compares with the valid facts, so it also shows that the connection still answers queries
    // after the failure.
    confere(junta, "after a failed read ahead");
}

// The importers' and the batch's road: the register's record without any form, its rules in the
// dataset's BeforePost, every question answered No. The save writes what the rules set.
TEST_F(RegrasCabecalhoTest, TheRulesRunAndSaveWithNoFormCreated) {
    // A form left over from another test would make the rest prove nothing about running without
    // one.
    ASSERT_EQ(F_Nota_Entrada_Novo, nullptr);
    ASSERT_EQ(F_Nota_Entrada_Detalhe_Novo, nullptr);
    const int chave = NovaNota(8, QStringLiteral("A"), false);
    // Gives the supplier a value the rules carry into the record, where it is looked for after the
    // save.
    Executa(QStringLiteral(
                "UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'D' WHERE codigo_fornecedor = "
                "(SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1)")
                .arg(chave));
    SemForm f(chave);
    FonteCabecalhoBanco fonte;
    PerguntadorSemTela semTela;
    RegrasCabecalhoNota regras(fonte, semTela);
    ResultadoCabecalho resultado;
    // Hooked to BeforePost, the rules run within Post and an exception from them stops it. The
    // handler refers to locals of this test, so posts must happen while those are alive.
    f.q.BeforePost += [&](db::DataSet& q) {
        resultado = regras.AntesDeGravar(q, EstadoSemTela(q, fonte));
    };

    f.q.Edit();
    Poe(f.q, "OBSERVACOES", QStringLiteral("sem tela"));
    Poe(f.q, "CHAVE_ACESSO_NFE", kChaveQualquer); // a paper model keeps no key
    db::Connection& c = Db();
    // Post runs the rules, ApplyUpdates sends the row, and CommitUpdates follows the commit, so
    // the dataset counts the change as saved only once the database has it.
    c.StartTransaction();
    f.q.Post();
    f.q.ApplyUpdates();
    c.Commit();
    f.q.CommitUpdates();
    const QString linha =
        QStringLiteral("FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1").arg(chave);
    EXPECT_EQ(Valor("SELECT observacoes " + linha), QStringLiteral("sem tela"));
    EXPECT_EQ(Valor("SELECT chave_acesso_nfe IS NULL " + linha), QStringLiteral("t"));
    EXPECT_EQ(f.q.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).AsString(), QStringLiteral("D"));
    // Dropping the key of a paper model is not worth a warning: the list stays empty although the
    // key was removed.
    EXPECT_TRUE(resultado.avisos.empty());
    // An optional holding false, which is not the same as an empty one: the question was looked at
    // and the answer was no.
    EXPECT_EQ(resultado.boletimAlterado, std::optional<bool>(false));

    // A refusal leaves the record in edit with what was typed, and nothing written.
    const testsupport::RowPicture antes(TabelasDaGravacao());
    f.q.Edit();
    f.q.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(core::Decimal::FromString("-1"));
    // A second change, valid in itself, to show that what was typed elsewhere survives the
    // refusal.
    Poe(f.q, "OBSERVACOES", QStringLiteral("recusada"));
    try {
        f.q.Post();
        // Reached only if Post returns, that is, if the negative total was accepted.
        ADD_FAILURE() << "a negative total is refused";
    } catch (const RecusaCabecalho& r) {
        EXPECT_EQ(r.forma, FormaRecusa::Mensagem);
        EXPECT_TRUE(r.Message().startsWith(QStringLiteral("O valor total não pode ser negativo!")));
    }
    EXPECT_EQ(f.q.State(), db::DataSetState::Edit);
    EXPECT_EQ(f.q.FieldByName(QStringLiteral("OBSERVACOES")).AsString(), QStringLiteral("recusada"));
    EXPECT_EQ(Valor("SELECT observacoes " + linha), QStringLiteral("sem tela"));
    EXPECT_TRUE(antes.Unchanged());
    EXPECT_EQ(F_Nota_Entrada_Novo, nullptr) << "no form was created on the way";
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

// The record by key is the register's row of the invoice, field for field, whatever its state or
// date (the demo's first invoices, of every kind); an invoice the register does not list (another user's
// company) is not read by key either.
TEST_F(RegrasCabecalhoTest, TheRecordByKeyIsTheRegistersRow) {
    // Closed and dated years back, the first invoice would drop out of any filter on status or
    // period, so it proves that reading by key applies none.
    Executa(
        QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'F', data_entrada = DATE '2001-01-02' "
                       "WHERE sequencial_nota_entrada = (SELECT min(sequencial_nota_entrada) FROM "
                       "xelpa_mat.nota_entrada WHERE sequencial_nota_entrada > 0)"));
    db::Query notas;
    notas.SQL().SetText(QStringLiteral("SELECT sequencial_nota_entrada FROM xelpa_mat.nota_entrada ORDER BY "
                                       "sequencial_nota_entrada LIMIT 12"));
    notas.Open();
    int lidas = 0;
    // Prepared once here and opened again for each invoice in the loop, which also shows that a
    // new key replaces the row of the previous one.
    SemForm porChave(0);
    for (; !notas.Eof(); notas.Next()) {
        const int chave = notas.Fields(0).AsInteger();
        db::Query lista;
        db::UpdateSql upd;
        PreparaCabecalhoNota(lista, upd);
        AbreCabecalhoNota(lista, chave);
        AbreCabecalhoNotaPorChave(porChave.q, chave);
        // Equal counts include zero on both sides: an invoice hidden from the list must be hidden
        // by key as well. Those are then skipped, there being no fields to compare.
        ASSERT_EQ(porChave.q.RecordCount(), lista.RecordCount()) << "invoice " << chave;
        if (lista.IsEmpty())
            continue;
        ++lidas;
        ASSERT_EQ(porChave.q.FieldCount(), lista.FieldCount());
        for (int i = 0; i < lista.FieldCount(); ++i) {
            const db::Field& f = lista.Fields(i);
            // Matched by name, so the two queries may order their columns differently; the equal
            // field counts above rule out an extra column on either side.
            EXPECT_EQ(porChave.q.FieldByName(f.FieldName()).AsString(), f.AsString())
                << "invoice " << chave << ", " << f.FieldName().toStdString();
        }
    }
    // Keeps the test from passing on a loop that skipped nearly everything.
    EXPECT_GT(lidas, 5) << "the demo's invoices are read";
    Executa(QStringLiteral(
        "UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 99 WHERE "
        "sequencial_nota_entrada = (SELECT max(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada)"));
    AbreCabecalhoNotaPorChave(porChave.q, Valor(QStringLiteral("SELECT max(sequencial_nota_entrada) FROM "
                                                               "xelpa_mat.nota_entrada")));
    EXPECT_TRUE(porChave.q.IsEmpty()) << "a company the user may not see stays unread";
}

// The register's row carries every column of the invoice, a column added to the table too, but
// its imported XML, which a page of the list would otherwise fetch for each invoice.
TEST_F(RegrasCabecalhoTest, TheRegistersRowCarriesEveryColumnButTheImportedXml) {
    const int chave = Valor(QStringLiteral("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada "
                                           "WHERE sequencial_nota_entrada > 0"))
                          .toInt();
    db::Query lista;
    db::UpdateSql upd;
    PreparaCabecalhoNota(lista, upd);
    AbreCabecalhoNota(lista, chave);
    ASSERT_FALSE(lista.IsEmpty());
    db::Query colunas;
    // The columns come from the database's own catalogue, so one added to the table later is
    // checked without touching this test.
    colunas.SQL().SetText(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns WHERE "
                                         "table_schema = 'xelpa_mat' AND table_name = 'nota_entrada'"));
    colunas.Open();
    int vistas = 0;
    for (; !colunas.Eof(); colunas.Next(), ++vistas) {
        const QString coluna = colunas.Fields(0).AsString();
        // One comparison for both directions: the XML column must be absent and each of the others
        // present.
        EXPECT_EQ(lista.FindField(coluna) != nullptr, coluna != QLatin1String("ARQUIVO_XML"))
            << coluna.toStdString();
    }
    // Guards against an empty answer from the catalogue, with which the loop would check nothing.
    EXPECT_GT(vistas, 90);
}

// A key that does not match the header stops a save on screen; an import (the editor hidden, or no
// form at all) goes on with the warning: shown by the register, carried back without one.
TEST_F(RegrasCabecalhoTest, AKeyMismatchIsAWarningCarriedBackWithoutAScreen) {
    const int chave = NovaNota(1, QStringLiteral("A"), false);
    // A well-formed key of another document of the company.
    const QString outra = Chave(41, QDate(2020, 1, 1), QStringLiteral("11222333000181"), 55, 1, 1);
    SemForm f(chave);
    f.q.Edit();
    Poe(f.q, "CHAVE_ACESSO_NFE", outra);
    FonteCabecalhoBanco fonte;
    PerguntadorSemTela semTela;
    EstadoCabecalho estado = EstadoSemTela(f.q, fonte);
    const ResultadoCabecalho r = RegrasCabecalhoNota(fonte, semTela).AntesDeGravar(f.q, estado);
    // Stops the test when the count is wrong, since the lines below read the first warning.
    ASSERT_EQ(r.avisos.size(), 1u);
    EXPECT_TRUE(r.avisos[0].texto.startsWith(
        QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ")))
        << r.avisos[0].texto.toStdString();
    EXPECT_EQ(r.avisos[0].tipo, ui::mtWarning);
    EXPECT_TRUE(r.encontrouDivergencia);
    EXPECT_TRUE(r.avisos[0].texto.contains(QStringLiteral("   Número inválido")))
        << r.avisos[0].texto.toStdString();
    EXPECT_EQ(f.q.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString(), outra);
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // On screen the same text refuses, with the key edit to focus.
    f.q.Cancel();
    // Starts again from the stored record, so the second run does not build on anything the first
    // one set in it.
    f.q.Edit();
    Poe(f.q, "CHAVE_ACESSO_NFE", outra);
    // The one thing that differs from the first run: the same key and record now lead to a refusal
    // instead of a warning.
    estado.naTela = true;
    try {
        RegrasCabecalhoNota(fonte, semTela).AntesDeGravar(f.q, estado);
        ADD_FAILURE() << "on screen the mismatch refuses";
    } catch (const RecusaCabecalho& recusa) {
        EXPECT_EQ(recusa.Message(), r.avisos[0].texto);
        EXPECT_EQ(recusa.foco, QStringLiteral("DBEdit_ChaveAcessoNFe"));
        // A refusal returns no result, so what was found up to that point travels inside the
        // exception.
        EXPECT_TRUE(recusa.parcial.encontrouDivergencia);
    }
}

// A key issued under the company's own lettered CNPJ (stored with its marks) agrees with the
// company: the company's tax id is compared in its normal form, letters kept.
TEST_F(RegrasCabecalhoTest, AKeyOfTheCompanysLetteredCnpjShowsNoDivergence) {
    Executa(
        QStringLiteral("UPDATE xelpa_fis.empresa SET cgc = '12.ABC.345/01DE-35' WHERE codigo_empresa = 1"));
    const int chave = NovaNota(1, QStringLiteral("A"), false);
    SemForm f(chave);
    f.q.Edit();
    FonteCabecalhoBanco fonte;
    EXPECT_EQ(fonte.DocumentoEmpresa(1), QStringLiteral("12ABC34501DE35"));
    // The key opens with the agency code of the party's state, so it is looked up from the state
    // the record shows.
    const QString orgao =
        Valor(QStringLiteral("SELECT codigo_orgao_sefaz FROM xelpa_mat.estado WHERE uf = '%1'")
                  .arg(f.q.FieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).AsString()));
    // Every part comes from the record's own header, so that the tax id with letters is the only
    // thing that could cause a divergence. The parts have the same widths as in Chave, 43
    // characters before the check digit.
    const QString base =
        QStringLiteral("%1%2%3%4%5%6")
            .arg(orgao.toInt(), 2, 10, QLatin1Char('0'))
            .arg(
                f.q.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime().toString(QStringLiteral("yyMM")))
            .arg(QStringLiteral("12ABC34501DE35"))
            .arg(55, 2, 10, QLatin1Char('0'))
            .arg(f.q.FieldByName(QStringLiteral("SERIE")).AsInteger(), 3, 10, QLatin1Char('0'))
            .arg(f.q.FieldByName(QStringLiteral("NOTA_ENTRADA")).AsInteger(), 9, 10, QLatin1Char('0')) +
        QStringLiteral("112345678");
    Poe(f.q, "CHAVE_ACESSO_NFE", base + DigitoChaveAcesso(base));
    PerguntadorSemTela semTela;
    const ResultadoCabecalho r =
        RegrasCabecalhoNota(fonte, semTela).AntesDeGravar(f.q, EstadoSemTela(f.q, fonte));
    EXPECT_TRUE(r.avisos.empty()) << (r.avisos.empty() ? "" : r.avisos[0].texto.toStdString());
    EXPECT_FALSE(r.encontrouDivergencia);
}

// The Multi CT-e batch drives the register without a screen: nothing is shown, a question is
// answered No, and every refusal raises the batch's heading with its own text on the next line.
TEST_F(RegrasCabecalhoTest, TheBatchRunShowsNothingAndRaisesEachReason) {
    auto lista = Abre(false);
    const int chave = NovaNota(1, QStringLiteral("A"), false);
    Posiciona(*lista, chave);
    db::Query& q = *lista->Q_Nota_Entrada;
    F_Nota_Entrada_Detalhe_Novo->DBEdit1->setText(
        q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsString());
    // Turns on the batch behaviour for the editor's rules; without it the refusals below would be
    // shown as dialogs and end in a silent abort.
    F_Nota_Entrada_Detalhe_Novo->contextoRegras.lote = true;
    struct Passo {
        const char* nome;
        std::function<void()> muda;
        QString motivo; // empty: the save goes on
    };
    // The step with the similar invoice stands last because its row stays in the database, and a
    // step after it would run into the same question.
    const Passo passos[] = {
        {"a key warning", [&] { Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer); }, {}},
        {"a refusal",
         [&] {
             // The key that alone gives a warning is set here too, and the reason expected is the
             // total's alone: a warning is not mixed into the refusal.
             Poe(q, "CHAVE_ACESSO_NFE", kChaveQualquer);
             q.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(core::Decimal::FromString("-1"));
         },
         QStringLiteral(
             "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total "
             "dos Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota "
             "com valor Negativo!")},
        {"a question", [&] { Parecida(chave); },
         QStringLiteral(
             "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
             "maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?")},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        q.Edit();
        p.muda();
        if (p.motivo.isEmpty()) {
            // Post runs the rules but the row is not sent, so this step shows that the warning
            // does not stop the save and leaves the invoice as it was.
            q.Post();
            q.Cancel();
            continue;
        }
        try {
            q.Post();
            ADD_FAILURE() << "refused";
        } catch (const core::EAbort&) {
            ADD_FAILURE() << "a batch run never ends silently";
        } catch (const core::Exception& e) {
            // The heading is a constant shared with the batch, followed by a single line feed and
            // the reason unchanged, including the carriage return inside the question.
            EXPECT_EQ(e.Message(), kMultiCteInconsistente + QLatin1Char('\n') + p.motivo);
        }
        q.Cancel();
    }
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

// A producer's NF-e is issued in the state of the property's city, which need not be its owner's:
// the list, the editor and the key check all take that state.
TEST_F(RegrasCabecalhoTest, AProducersKeyIsCheckedAgainstThePropertysState) {
    // Property 118 of Antônio Ferreira Lima (MS) lies in Toledo (PR).
    Executa(QStringLiteral("INSERT INTO xelpa_fin.cep (cep, codigo_cidade) VALUES ('85900-001', 4127700)"));
    Executa(QStringLiteral(
        "UPDATE xelpa_pec.propriedade_rural SET cep = '85900-001' WHERE id_propriedade_rural = 118"));
    const int chave = NovaNota(2, QStringLiteral("A"), false);
    // Makes the copy an electronic document of series 1, so that its key is checked at all and its
    // series agrees with the key built below.
    Executa(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET id_modelo_documento_efd = 4, serie = '1' "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(chave));
    // Read from the stored row, because the key carries the year and month of emission and must
    // agree with the invoice's.
    const QDate emissao = QDate::fromString(
        Valor(QStringLiteral("SELECT to_char(data_emissao, 'YYYY-MM-DD') FROM xelpa_mat.nota_entrada "
                             "WHERE sequencial_nota_entrada = %1")
                  .arg(chave)),
        QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(emissao.isValid());
    // State 41 is the property's and not the owner's. The producer's document has 11 digits and
    // gets three zeros in front, and the number must be the copy's own, 500000 plus its key.
    const QString chaveAcesso = Chave(41, emissao, QStringLiteral("34567890175"), 55, 1, 500000 + chave);

    // Through the register, the editor hidden: the record shows the property's state and the save
    // shows no warning.
    {
        // The block ends the register's life before the second half, which then works on a record
        // of its own.
        auto lista = Abre(false);
        Posiciona(*lista, chave);
        db::Query& q = *lista->Q_Nota_Entrada;
        EXPECT_EQ(q.FieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).AsString(), QStringLiteral("PR"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).AsString(), QStringLiteral("55"));
        F_Nota_Entrada_Detalhe_Novo->DBEdit1->setText(QStringLiteral("118"));
        q.Edit();
        Poe(q, "CHAVE_ACESSO_NFE", chaveAcesso);
        db::Connection& c = Db();
        // Saved for good, not just checked: the second half opens the invoice afresh and finds the
        // key already in it.
        c.StartTransaction();
        q.Post();
        q.ApplyUpdates();
        c.Commit();
        q.CommitUpdates();
        EXPECT_FALSE(lista->encontrouDivergencia);
    }
    // Without a form, a record that still carries the owner's state: the property decides.
    SemForm f(chave);
    f.q.Edit();
    // Forces the owner's state into the record. Were it used for the check, the 41 at the head of
    // the key would show up as a divergence.
    Poe(f.q, "UF_CLIENTE_FORNECEDOR", QStringLiteral("MS"));
    FonteCabecalhoBanco fonte;
    PerguntadorSemTela semTela;
    const ResultadoCabecalho r =
        RegrasCabecalhoNota(fonte, semTela).AntesDeGravar(f.q, EstadoSemTela(f.q, fonte));
    EXPECT_TRUE(r.avisos.empty()) << (r.avisos.empty() ? "" : r.avisos[0].texto.toStdString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT chave_acesso_nfe FROM xelpa_mat.nota_entrada WHERE "
                                   "sequencial_nota_entrada = %1")
                        .arg(chave)),
              chaveAcesso);
}

// What the register does on the editor for the rules: the model's refusal shows the data page and
// the unified chart's account sets the cost object and locks its button and edit.
TEST_F(RegrasCabecalhoTest, TheRegisterAppliesThePageAndTheControlsTheRulesAskFor) {
    auto lista = Abre(false);
    EditorNotaEntrada& ed = *F_Nota_Entrada_Detalhe_Novo;
    const int chave = NovaNota(8, QStringLiteral("A"), false);
    Posiciona(*lista, chave);
    db::Query& q = *lista->Q_Nota_Entrada;
    ed.DBEdit1->setText(q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsString());
    auto* paginas = ed.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_TRUE(paginas);
    // Moves to the last page, so that ending up on the data page has to be the work of the
    // refusal.
    paginas->setCurrentIndex(paginas->count() - 1);
    q.Edit();
    Poe(q, "CODIGO_MODELO_DOCUMENTO", QVariant());
    dialogs.Expect(QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "));
    EXPECT_THROW(q.Post(), core::EAbort);
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("TabSheetItens"));
    q.Cancel();

    // Account 7001 of the company allows one cost object, 8801.
    const QString empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsString();
    // Builds the chain the rules follow: commitment 7001 points to ledger account 501, and that
    // account is linked to cost object 8801 alone.
    Executa(QStringLiteral(
                "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, ativa, "
                "possui_centro_custo, codigo_empresa) VALUES (501, '7001', 'Serviços', 1, 1, %1)")
                .arg(empresa));
    Executa(QStringLiteral("INSERT INTO xelpa_ger.objeto_custo VALUES (8801, 'Manutenção', 1)"));
    Executa(QStringLiteral("INSERT INTO xelpa_fis.conta_contabil_objeto_custo VALUES (501, 8801)"));
    Executa(QStringLiteral(
        "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, "
        "tipo_empenho_financeiro, codigo_conta_contabil) VALUES (7001, 'Serviços', 1, '1', 501)"));
    ed.plano_contas_unificado = 1;
    // The button and the edit are first put in the opposite of the expected state, so a control
    // that was locked from the start can't make the test pass.
    ed.b_objeto_custo->setEnabled(true);
    ed.DBEdit24->setReadOnly(false);
    q.Edit();
    Poe(q, "CODIGO_EMPENHO", 7001);
    // Emptied, so that the 8801 found in the saved row can only have been set by the rules.
    Poe(q, "CODIGO_OBJETO_CUSTO", QVariant());
    db::Connection& c = Db();
    c.StartTransaction();
    q.Post();
    q.ApplyUpdates();
    c.Commit();
    q.CommitUpdates();
    EXPECT_EQ(Valor(QStringLiteral("SELECT codigo_objeto_custo FROM xelpa_mat.nota_entrada WHERE "
                                   "sequencial_nota_entrada = %1")
                        .arg(chave)),
              QStringLiteral("8801"));
    // The description is filled in along with the code, so the record shows the cost object's name
    // without being read again.
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).AsString(),
              QStringLiteral("Manutenção"));
    EXPECT_FALSE(ed.b_objeto_custo->isEnabled());
    EXPECT_TRUE(ed.DBEdit24->isReadOnly());
}

} // namespace
} // namespace registro
