// The import save on the test database: the invoice row and what it links, the checks that stop it
// before anything is written, the referenced documents, the whole XML, the close after the commit
// and its outcome on both roads, a failure that leaves nothing, a caller's transaction left to the
// caller, and one invoice per key even when two sessions import it at once.

#include "GravacaoTeste.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/UnitOfWork.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <chrono>
#include <future>
#include <libpq-fe.h>
#include <string_view>
#include <thread>

using namespace xml_import_teste;

namespace {

// Exercises the import save end to end against a real database. A test loads a document with
// Carrega, edits the importer's datasets or the values from Tela, builds a GravacaoImportacaoXml
// over that importer, calls B_GravaClick and reads the rows back with Scalar, Coluna, Conta or
// Notas. The second argument of Carrega picks the road: on screen, messages go to dialogs and must
// be expected before the call, while in batch the same text is raised and Recusa returns it. Rows
// stay in the database between the cases of one test, so loops that save more than once delete the
// earlier invoice first.
const QString kSucessoNFe = QStringLiteral("Documento 29248 - Dados Importados com sucesso.");

} // namespace

// Compares the stored row column by column with the values of the document. The amounts also agree
// with each other: products 56640.02 plus freight 7597.02 give the total 64237.04, with discount,
// other expenses, IPI and ICMS substitution all at zero.
TEST_F(GravacaoTest, NotaGravadaComCadaColunaDaSuaOrigem) {
    ImportadorXml& i = Carrega();
    GravacaoImportacaoXml gravacao(i);
    dialogs.Expect(kSucessoNFe);
    // The success dialog is expected before the save because the save itself shows it. The
    // returned key is then used to read exactly the row this call wrote.
    const ResultadoGravacao r = gravacao.B_GravaClick(Tela());
    EXPECT_GT(r.nota.valor(), 0);
    EXPECT_FALSE(r.inconsistencias) << r.motivo.toStdString();
    // concat_ws skips nulls, so a null column would vanish and shift the ones after it. The
    // columns that are null here go through coalesce and show as '-', which keeps every value in
    // its place. The dates, the password and the user are compared inside the query, since their
    // values change from run to run.
    EXPECT_EQ(
        S(Scalar(
            QStringLiteral(
                "SELECT concat_ws('|', codigo_fornecedor, coalesce(codigo_cliente::text, '-'), nota_entrada, "
                "serie, especie, data_emissao::date = current_date, data_entrada::date = current_date, "
                "valor_total, total_produtos, descontos, despesas_acessorias, frete, valor_ipi, "
                "substituicao_icms, tipo_frete, conferida, origem, uf, codigo_indice, importada, "
                "id_modelo_documento_efd, sequencial_categoria_entrada, senha IS NOT NULL, "
                "coalesce(codigo_tipo_ligacao, '-'), coalesce(origem_frete::text, '-'), "
                "usuario = upper(session_user)) "
                "FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(r.nota.valor()))),
        S(QStringLiteral(
            "990011|-|29248|3|NFe|t|t|64237.04|56640.02|0.00|0.00|7597.02|0.00|0.00|C|N|M|SC|1|1|"
            "990155|990101|t|-|-|t")));
    // The expected text is the file as it was read, so the column must hold the complete document
    // with its envelope and not a rebuilt copy.
    EXPECT_EQ(Coluna("arquivo_xml"),
              QString::fromUtf8(Fixture("42220575277525000178550030000292481295366801-procNFe.xml")));
}

// A company the session's user may not use is refused first with the editor's message: the
// database would refuse the invoice row too, but with its own technical text.
TEST_F(GravacaoTest, ACompanyTheUserMayNotUseIsRefusedFirst) {
    // Roles belong to the whole PostgreSQL server and not to one database, so the process id keeps
    // two test runs on the same server from using the same name. The drop before the create clears
    // a role left by an earlier process that had the same id.
    const QString papel = QStringLiteral("t_imp_%1").arg(QCoreApplication::applicationPid());
    Sql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(papel));
    Sql(QStringLiteral("CREATE ROLE %1 IN ROLE xelpa_user").arg(papel));
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "screen");
        // The document and the screen values are prepared while the session still has its own
        // user. Only the save runs under the restricted one.
        ImportadorXml& i = Carrega(true, batch);
        const TelaGravacao tela = Tela();
        GravacaoImportacaoXml gravacao(i);
        // A user with no company: the one of the document is not his.
        Sql(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(papel));
        // SET ROLE changes current_user alone, so session_user stays the new role. The session
        // then works with the privileges of xelpa_user while the user it stands for is still the
        // one without a company.
        Sql(QStringLiteral("SET ROLE xelpa_user"));
        if (!batch)
            dialogs.Expect(xelpa::kEmpresaNaoPermitida);
        // On screen the text goes to the dialog expected above and the save ends with an abort,
        // which Recusa returns as "<abort>". In batch there is no dialog, so the text itself comes
        // back.
        EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(tela); })),
                  batch ? xelpa::kEmpresaNaoPermitida.toStdString() : std::string("<abort>"));
        // The original user must be back before the count, which would otherwise run as the
        // restricted role, and before the role is dropped after the loop.
        Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
        EXPECT_EQ(Notas(), 0);
    }
    Sql(QStringLiteral("DROP ROLE %1").arg(papel));
}

// Each check of the screen stops the save before anything is written: on screen with its message
// (the save then ends silently), on the batch road raised with the same text.
TEST_F(GravacaoTest, AsVerificacoesParamAntesDeQualquerEscrita) {
    const QDate hoje = QDate::currentDate();
    // Each of these categories turns on a single requirement, so a case that uses one is stopped
    // by that requirement and not by a neighbouring one.
    const core::Chave contrato = Categoria(990102, QStringLiteral("contrato_despesa = 1"));
    const core::Chave animais = Categoria(990103, QStringLiteral("exige_ordem_compra_animais = 1"));
    const core::Chave boletim = Categoria(990104, QStringLiteral("solicitar_boletim_ocorrencia = 1"));
    const core::Chave ordem = Categoria(990105, QStringLiteral("obrigatorio_ordem_compra = 1"));
    // A case receives both the screen values and the importer because the checks read from both:
    // dates, category and contract come from the screen, payables and items from the importer.
    struct Caso {
        const char* nome;
        std::function<void(TelaGravacao&, ImportadorXml&)> muda;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"entrada vazia", [](TelaGravacao& t, ImportadorXml&) { t.dataEntrada = {}; },
         "Operação não realizada! Data Entrada deve ser informada"},
        {"entrada amanhã", [&](TelaGravacao& t, ImportadorXml&) { t.dataEntrada = hoje.addDays(1); },
         "Operação não realizada! Data Entrada não pode ser superior a data atual."},
        {"emissão amanhã", [&](TelaGravacao& t, ImportadorXml&) { t.dataEmissao = hoje.addDays(1); },
         "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não "
         "informada."},
        {"emissão vazia", [](TelaGravacao& t, ImportadorXml&) { t.dataEmissao = {}; },
         "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não "
         "informada."},
        {"sem categoria", [](TelaGravacao& t, ImportadorXml&) { t.categoria = core::Chave(); },
         "Operação não realizada! Categoria de Entrada deve ser informada."},
        {"contrato vazio", [&](TelaGravacao& t, ImportadorXml&) { t.categoria = contrato; },
         "Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é "
         "Obrigatório."},
        {"parcela vencida",
         [&](TelaGravacao& t, ImportadorXml&) {
             // The contract is filled in so that the empty-contract check does not stop the case
             // first. The entry date from Tela is today and the instalment fell due yesterday, so
             // the entry is later than the due date by one day.
             t.categoria = contrato;
             t.contrato = QStringLiteral("12");
             t.vencimentoParcela = hoje.addDays(-1);
         },
         "Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento da "
         "parcela do título do contrato"},
        {"sem ordem de animais", [&](TelaGravacao& t, ImportadorXml&) { t.categoria = animais; },
         "Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria "
         "Informada é Obrigatório."},
        {"sem boletim", [&](TelaGravacao& t, ImportadorXml&) { t.categoria = boletim; },
         "Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada é "
         "Obrigatório."},
        {"sem ordem de compra", [&](TelaGravacao& t, ImportadorXml&) { t.categoria = ordem; },
         "Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é "
         "Obrigatório."},
        {"títulos de 1 centavo a menos",
         [](TelaGravacao&, ImportadorXml& i) {
             // The document's total is 64237.04, so a payable of 64237.03 is the smallest
             // difference the check has to notice.
             i.RxMTitulos.First();
             i.RxMTitulos.Edit();
             i.RxMTitulos.FieldByName(QStringLiteral("Valor")).SetAsBCD(D("64237.03"));
             i.RxMTitulos.Post();
         },
         "Valor dos Títulos não confere com os itens da nota."},
        {"item sem CFOP",
         [this](TelaGravacao&, ImportadorXml& i) {
             // The item has its own product but no own CFOP, so the product is not what stops the
             // save.
             Item(i, {{QStringLiteral("ProdutoPara"), QStringLiteral("990101")}});
         },
         "Existe campo Para do CFOP que deve ser informado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const bool batch : {false, true}) {
            // The document is loaded again for each road and the change is applied to that load,
            // so both roads start from the same single error.
            ImportadorXml& i = Carrega(true, batch);
            TelaGravacao tela = Tela();
            c.muda(tela, i);
            GravacaoImportacaoXml gravacao(i);
            QStringList focados;
            // Records each control the save asks to focus, in order. The comparison below uses the
            // complete list, so a second focus request would fail as well.
            gravacao.foca = [&](const QString& controle) {
                focados << controle;
            };
            if (!batch)
                dialogs.Expect(QString::fromUtf8(c.mensagem));
            EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(tela); })),
                      batch ? std::string(c.mensagem) : std::string("<abort>"));
            EXPECT_EQ(Notas(), 0);
            // Matches the two entry date cases, empty and tomorrow. The overdue instalment message
            // writes "data de entrada" in lower case and is not caught. Focus is checked on the
            // screen road only.
            if (!batch && QByteArray(c.mensagem).contains("Data Entrada")) {
                EXPECT_EQ(focados, QStringList{QStringLiteral("edt_Data")});
            }
        }
    }
    // Counts the table with no filter, so a row written by any of the cases, under whatever
    // company or key, would show here.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada")), 0);
}

// A payable of another supplier asks first; No stops the save, and the batch answers No.
TEST_F(GravacaoTest, TituloDeOutroFornecedorPergunta) {
    // No runs first and leaves no invoice behind, so the count of one after Yes can only be the
    // row that Yes let through.
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        ImportadorXml& i = Carrega();
        i.RxMTitulos.First();
        i.RxMTitulos.Edit();
        // Only the supplier of the payable changes. Its value still equals the document's total,
        // so the total check passes and the question is reached.
        i.RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kTransportadora);
        i.RxMTitulos.Post();
        GravacaoImportacaoXml gravacao(i);
        dialogs.ExpectContaining(
            QStringLiteral("O Fornecedor informado no Título a Pagar é diferente do Fornecedor "
                           "da Nota de Entrada.\rDeseja realmente importar a nota"),
            resposta);
        // After No a second message tells that nothing was done, and the save aborts. After Yes
        // the save goes on to its usual success message.
        if (resposta == ui::mrNo) {
            dialogs.Expect(QStringLiteral("Operação não realizada!"));
            EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })), "<abort>");
            EXPECT_EQ(Notas(), 0);
        } else {
            dialogs.Expect(kSucessoNFe);
            gravacao.B_GravaClick(Tela());
            EXPECT_EQ(Notas(), 1);
        }
    }
}

// The payables against the document's total, exactly in cents.
TEST_F(GravacaoTest, TitulosConferemComOTotalEmCentavos) {
    // The pair 0.1 and 0.2 against 0.3 shows why the sum must be decimal: in binary floating point
    // it gives 0.30000000000000004 and would be refused. The value 100.251 passes because the
    // comparison is made in cents, where it equals 100.25.
    const struct {
        const char* total;
        std::vector<const char*> titulos;
        bool confere;
    } casos[] = {
        {"100.25", {"100.25"}, true},         {"100.25", {"100.24"}, false}, {"0.3", {"0.1", "0.2"}, true},
        {"100.25", {"100.00", "0.25"}, true}, {"100.25", {"100.251"}, true}, // in cents
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        ImportadorXml& i = Carrega(true, true);
        // The header is taken into a local, its total replaced and the whole handed back, so the
        // other header values stay those of the document.
        CabecalhoXml cabecalho = i.Cabecalho();
        cabecalho.valorTotal = D(c.total);
        i.DefineCabecalho(cabecalho);
        // The payables loaded with the document must go, since they would be added to the ones of
        // the case.
        i.RxMTitulos.EmptyTable();
        for (const char* v : c.titulos) {
            i.RxMTitulos.Append();
            // The payable carries the invoice's own supplier. Another one would raise the
            // different-supplier question, which batch answers with No, and the case would stop
            // before its result meant anything.
            i.RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kFornecedor);
            i.RxMTitulos.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(v));
            i.RxMTitulos.Post();
        }
        // A case that passes leaves an invoice with this document's key. Without the delete the
        // next save would be refused for the repeated key and the count below would be wrong.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        GravacaoImportacaoXml gravacao(i);
        const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
        // A total that passes reaches the writes (the close's outcome does not matter here).
        EXPECT_EQ(r == QStringLiteral("Valor dos Títulos não confere com os itens da nota."), !c.confere)
            << S(r);
        // The row count confirms the message check from the other side: a refused total wrote
        // nothing, and an accepted one did reach the insert.
        EXPECT_EQ(Notas(), c.confere ? 1 : 0) << S(r);
    }
}

// The cost distribution of each material of direct application against its items, in cents: the
// rows of every material count, not only those the distribution grid shows for the current item.
TEST_F(GravacaoTest, DistribuicaoConfereComOsItensEmCentavos) {
    // One shape serves both lists of a case: as an item it gives the material and its net value,
    // as a distribution row the material and the value assigned to it.
    struct Linha {
        const char* material;
        const char* valor;
    };
    struct Caso {
        const char* nome;
        std::vector<Linha> itens, distribuicao;
        const char* recusa; // none: the distribution agrees
    };
    // Sums are taken per material. Two items of 100.00 and 50.10 ask for 150.10, so 150.09 is
    // refused. With two materials, 60.00 and 40.00 cover the 100.00 of the first, and 50.00
    // against 50.10 is refused naming only the second. The doubled dash in the messages is the
    // save's own prefix followed by a text that itself begins with a dash.
    const Caso casos[] = {
        {"one material, two items",
         {{"990101", "100.00"}, {"990101", "50.10"}},
         {{"990101", "150.10"}},
         nullptr},
        {"one material, a cent short",
         {{"990101", "100.00"}, {"990101", "50.10"}},
         {{"990101", "150.09"}},
         "Erro ao importar nota 29248 -  - Valor da Distribuição Financeira 150,09 não confere com "
         "os itens da nota. Item:990101 = 150,10"},
        {"two materials, each distributed",
         {{"990101", "100.00"}, {"990102", "50.10"}},
         {{"990101", "60.00"}, {"990101", "40.00"}, {"990102", "50.10"}},
         nullptr},
        {"two materials, the second short",
         {{"990101", "100.00"}, {"990102", "50.10"}},
         {{"990101", "100.00"}, {"990102", "50.00"}},
         "Erro ao importar nota 29248 -  - Valor da Distribuição Financeira 50,00 não confere com "
         "os itens da nota. Item:990102 = 50,10"},
    };
    // The two-material cases need a second material of direct application. Its conversion is KG to
    // KG with factor 1, so a quantity in that unit keeps its value.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, "
        "aplicacao_direta) VALUES (990102, 'Luva descartável', 'KG', 'D', 1)"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, "
                       "fator_conversao) VALUES (990102, 'KG', 1)"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ImportadorXml& i = Carrega(true, true);
        // The payables play no part here. With none of them left the save still gets as far as
        // generating the distributions, as the counter below confirms.
        i.RxMTitulos.EmptyTable();
        // The own product, CFOP and tax fields are filled in so that the checks for missing
        // fields, such as the one for the CFOP, do not stop the save before the distribution is
        // compared.
        for (const Linha& item : c.itens)
            Item(i, {{QStringLiteral("ProdutoPara"), QLatin1String(item.material)},
                     {QStringLiteral("CfopDe"), QStringLiteral("5102")},
                     {QStringLiteral("CfopPara"), QStringLiteral("1102")},
                     {QStringLiteral("IcmsPara"), QStringLiteral("000")},
                     {QStringLiteral("IpiPara"), QStringLiteral("49")},
                     {QStringLiteral("CofinsPara"), QStringLiteral("50")},
                     {QStringLiteral("AplicacaoDireta"), 1},
                     {QStringLiteral("ProdutoValorLiquido"), QVariant::fromValue(D(item.valor))}});
        for (const Linha& linha : c.distribuicao) {
            // The rows go straight into the dataset, each tied to its material by ProdutoPara,
            // which is how several rows add up for one material.
            i.RxMDistribuicaoCusto.Append();
            i.RxMDistribuicaoCusto.FieldByName(QStringLiteral("ProdutoPara"))
                .SetAsString(QLatin1String(linha.material));
            i.RxMDistribuicaoCusto.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(linha.valor));
            i.RxMDistribuicaoCusto.Post();
        }
        GravacaoImportacaoXml gravacao(i);
        int geradas = 0;
        // The callback only counts its calls and adds no rows, so the distribution compared is the
        // one the case filled in. One call is expected whether or not the case is then refused.
        gravacao.geraDistribuicoes = [&] {
            ++geradas;
        };
        const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
        EXPECT_EQ(geradas, 1);
        // Where the distribution agrees, a later step may still refuse the save for another
        // reason. The test therefore requires only that the refusal, if there is one, does not
        // speak of the distribution.
        if (c.recusa)
            EXPECT_EQ(S(r), c.recusa);
        else
            EXPECT_FALSE(r.contains(QStringLiteral("Distribuição"))) << S(r);
    }
}

// The own CFOP must fit the document: by the supplier's CFOP on an NF-e, by the states on a CT-e,
// unless the category lets the company's state take any CFOP.
TEST_F(GravacaoTest, CfopDeEntradaConfereComODocumento) {
    // The exemption is set up in two parts: the flag on the category and a row that names the
    // state PR for it. The last case below uses this category with a CFOP that the normal one
    // refuses.
    const core::Chave interestadual = Categoria(990106, QStringLiteral("permitir_transp_interestadual = 1"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.categoria_excecao_uf_cfop (uf, sequencial_categoria_entrada) "
                       "VALUES ('PR', 990106)"));
    // On an NF-e the first digit of the supplier's CFOP decides: 5 asks for an entry code starting
    // with 1, so 2102 is refused, while 6 refuses 1102 and 7 refuses 2101. A supplier code
    // starting with 1 sets no demand and 2102 passes. The leading zero of 05102 does not hide its
    // 5. On the CT-e the supplier's code stays 5353, so there it is not what separates 1353 from
    // 2353.
    const struct {
        bool nfe;
        const char *de, *para;
        core::Chave categoria;
        const char* fim; // nullptr: passes
    } casos[] = {
        {true, "5102", "1102", kCategoria, nullptr},
        {true, "05102", " 2102", kCategoria, "Dentro do Estado"},
        {true, "6102", "1102", kCategoria, "Fora do Estado"},
        {true, "7101", "2101", kCategoria, "em Exportação"},
        {true, "1102", "2102", kCategoria, nullptr},
        {false, "5353", "1353", kCategoria, nullptr},
        {false, "5353", "2353", kCategoria, "Dentro do Estado"},
        {false, "5353", "2353", interestadual, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.para);
        ImportadorXml& i = Carrega(c.nfe, true);
        // The category is set on the importer because the check is called on its own below,
        // without the screen values that B_GravaClick would receive.
        i.FSeqCategoriaEntrada = c.categoria;
        Item(i, {{QStringLiteral("CfopDe"), QLatin1String(c.de)},
                 {QStringLiteral("CfopPara"), QLatin1String(c.para)}});
        GravacaoImportacaoXml gravacao(i);
        // Calling the check directly keeps the rest of the save out of the result, so the message
        // comes without the "Erro ao importar nota" prefix and nothing is written.
        const QString r = Recusa([&] { gravacao.validaCfopEntrada(); });
        // The message quotes the own CFOP as it was typed, so for " 2102" the leading blank is
        // part of the expected text. Only the ending differs from case to case.
        if (!c.fim)
            EXPECT_TRUE(r.isEmpty()) << S(r);
        else
            EXPECT_EQ(S(r), S(QStringLiteral(" - O CFOP informado ") + QLatin1String(c.para) +
                              QStringLiteral(
                                  " está inválido para esta operação! Somente é permitido gravar CFOP de "
                                  "Entrada para utilização ") +
                              QString::fromUtf8(c.fim) + QStringLiteral("! Por favor, verifique!")));
    }
}

namespace {

// Keys of documents that a CT-e refers to. In the state test the first one is given to an invoice
// of either table, in the storage test the first belongs to an inbound invoice and the second to
// an outbound one.
const char* const kChaveEntrada = "41260744555666000181550010000099991000000015";
const char* const kChaveSaida = "41260744555666000181550010000088881000000016";

// The CT-e's referenced documents replaced by these keys.
void Referencias(ImportadorXml& i, std::initializer_list<const char*> chaves) {
    // The references that came with the document are dropped first, since the save would look for
    // their invoices too. An empty list therefore leaves a CT-e with no references.
    i.RxMemoryDocRelacionados.EmptyTable();
    for (const char* chave : chaves) {
        i.RxMemoryDocRelacionados.Append();
        i.RxMemoryDocRelacionados.FieldByName(QStringLiteral("chaveacesso"))
            .SetAsString(QLatin1String(chave));
        i.RxMemoryDocRelacionados.Post();
    }
}

} // namespace

// A CT-e's referenced documents must be there: an inbound invoice closed, an outbound one authorised.
TEST_F(GravacaoTest, DocumentosReferenciadosDoCTeExistemNoEstadoCerto) {
    // The middle part shared by the three refusals. The key stands on a line of its own between
    // the opening and the advice, and the lines are parted by carriage returns.
    const QString fim =
        QStringLiteral("\rChave de acesso: ") + QLatin1String(kChaveEntrada) + QLatin1Char('\r');
    const struct {
        const char* tabela; // nullptr: no invoice holds the key
        const char* situacao;
        const char* inicio; // nullptr: passes
        const char* conclusao;
    } casos[] = {
        {"nota_entrada", "F", nullptr, nullptr},
        {"nota_saida", "I", nullptr, nullptr},
        {"nota_entrada", "A",
         "Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos Referenciados\" não "
         "está "
         "\"FECHADA\"!",
         "É necessário fechar essa nota primeiro."},
        {"nota_saida", "C",
         "Atenção! A Nota de Saida correspondente a Nota informada em \"Documentos Referenciados\" não está "
         "\"AUTORIZADA\"!",
         "É necessário verificar a situação da nota primeiro."},
        {nullptr, nullptr,
         "Atenção! Não foi encontrada a Nota de Entrada ou Saída correspondente a Nota informada em "
         "\"Documentos Referenciados\"!",
         "É necessário lança-la primeiro."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela ? c.situacao : "nenhuma");
        // Both tables are emptied because each case inserts under the same sequential and key, and
        // the accepted cases also leave the saved CT-e behind. The case with no invoice needs the
        // key to be held by nobody.
        Comandos(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada;\nDELETE FROM xelpa_mat.nota_saida"));
        // The table's name also builds its column names: nota_saida gives sequencial_nota_saida
        // and nota_saida. One statement thus serves both tables.
        if (c.tabela)
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.%1 (sequencial_%1, codigo_empresa, %1, serie, situacao, "
                    "chave_acesso_nfe) VALUES (990201, 990031, 9999, '1', '%2', '%3')")
                    .arg(QLatin1String(c.tabela), QLatin1String(c.situacao), QLatin1String(kChaveEntrada)));
        ImportadorXml& i = Carrega(false);
        Referencias(i, {kChaveEntrada});
        GravacaoImportacaoXml gravacao(i);
        if (c.inicio) {
            dialogs.Expect(QString::fromUtf8(c.inicio) + fim + QString::fromUtf8(c.conclusao));
            EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })), "<abort>");
            // An inbound invoice inserted by the case is counted by Notas as well, so one row is
            // expected there and none in the other refusals. A CT-e written in spite of the
            // refusal would add one more.
            EXPECT_EQ(Notas(), c.tabela && QLatin1String(c.tabela) == QLatin1String("nota_entrada") ? 1 : 0);
        } else {
            // Only the start of the message is matched, because these cases test that the
            // references let the save through and not how the close ended.
            dialogs.ExpectContaining(QStringLiteral("Documento 8 - "));
            gravacao.B_GravaClick(Tela());
            EXPECT_EQ(Coluna("especie", kChaveCTe), "CTe");
        }
    }
}

// With a category that relates documents: each reference is stored with its key, typed by what it
// matched among the company's electronic documents ('I' nothing, 'S' an own outbound one), and the
// invoice's relation is the last match's.
TEST_F(GravacaoTest, DocumentosReferenciadosGravadosComSuasChaves) {
    const core::Chave categoria = Categoria(990107, QStringLiteral("relacionar_documentos = 1"));
    // The inbound invoice holds the first key but has no row among the electronic documents. The
    // outbound one has such a row, and its sequencial_nota points to 990202. So both references
    // pass the existence check, yet only the second finds a match to be related to.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, situacao,
  chave_acesso_nfe) VALUES (990201, 990031, 9999, '1', 'F', '%1');
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, situacao, chave_acesso_nfe)
  VALUES (990202, 990031, 8888, '1', 'I', '%2');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, emitente, tipo_documento, sequencial_nota, chave_acesso,
  codigo_empresa) VALUES (990203, 0, 1, 990202, '%2', 990031))")
                 .arg(QLatin1String(kChaveEntrada), QLatin1String(kChaveSaida)));
    ImportadorXml& i = Carrega(false);
    Referencias(i, {kChaveEntrada, kChaveSaida});
    GravacaoImportacaoXml gravacao(i);
    dialogs.ExpectContaining(QStringLiteral("Documento 8 - "));
    TelaGravacao tela = Tela();
    tela.categoria = categoria;
    const ResultadoGravacao r = gravacao.B_GravaClick(tela);
    EXPECT_EQ(
        S(Scalar(QStringLiteral("SELECT string_agg(concat_ws('/', tipo, chave_acesso, "
                                "coalesce(nota_entrada_relacionada::text, '-'), "
                                "coalesce(nota_saida_relacionada::text, '-')), ',' ORDER BY "
                                "id_nota_entrada_documentos) FROM xelpa_mat.nota_entrada_documentos WHERE "
                                "sequencial_nota_entrada = %1")
                     .arg(r.nota.valor()))),
        S(QStringLiteral("I/%1/-/-,S/%2/-/990202")
              .arg(QLatin1String(kChaveEntrada), QLatin1String(kChaveSaida))));
    // The first reference matched nothing, so this value can come only from the second.
    EXPECT_EQ(Coluna("tipo_documentos_relacionados", kChaveCTe), "NS");

    // A category that does not relate documents writes none.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(r.nota.valor()));
    // The same CT-e can be imported again because its earlier row was just deleted, which frees
    // its key. Tela brings its usual category this time, so the category is what makes the
    // difference.
    ImportadorXml& j = Carrega(false);
    Referencias(j, {kChaveEntrada});
    GravacaoImportacaoXml outra(j);
    dialogs.ExpectContaining(QStringLiteral("Documento 8 - "));
    const ResultadoGravacao s = outra.B_GravaClick(Tela());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada_documentos WHERE "
                                   "sequencial_nota_entrada = %1")
                        .arg(s.nota.valor())),
              0);
}

// A failure after the invoice row is written leaves no row of any table the save wrote, and the
// screen's working data as it was.
TEST_F(GravacaoTest, FalhaDepoisDaNotaNaoDeixaNada) {
    // The category and the cattle order make the save write to a second table before it reaches
    // the items. The test can then see that more than the invoice row is undone.
    const core::Chave animais = Categoria(990108, QStringLiteral("exige_ordem_compra_animais = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total) VALUES (990301, 10)"));
    for (const bool batch : {false, true}) {
        ImportadorXml& i = Carrega(true, batch);
        i.RxMemoryOcAnimais.Append();
        i.RxMemoryOcAnimais.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).SetAsInteger(990301);
        i.RxMemoryOcAnimais.Post();
        GravacaoImportacaoXml gravacao(i);
        core::Chave escrita;
        // This callback runs when the invoice and its cattle order link are already written, so
        // the count of one is read inside the save's open transaction. Throwing from here is a
        // failure at the items stage, after real writes.
        gravacao.etapaItens = [&](core::Chave nota) {
            escrita = nota;
            EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada_ordem_compra_gado")),
                      1);
            throw core::Exception(QStringLiteral("item recusado"));
        };
        TelaGravacao tela = Tela();
        tela.categoria = animais;
        // Unlike the checks that come before any write, this failure is raised with its text on
        // both roads, so no dialog is expected even on screen.
        EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(tela); })),
                  "Erro ao importar nota 29248 - item recusado");
        // The key is filled only by the callback. A positive value proves that the save got past
        // the insert, so the empty tables below come from the rollback and not from an early stop.
        EXPECT_GT(escrita.valor(), 0);
        EXPECT_EQ(Notas(), 0);
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada_ordem_compra_gado")), 0);
        // The save must also close the transaction it opened, otherwise the next statements on
        // this connection would run inside it.
        EXPECT_FALSE(Db().InTransaction());
        // The datasets are not part of the transaction. They still hold the added order and the
        // document's payable, so the clerk can correct the cause and save again without loading
        // the file anew.
        EXPECT_EQ(i.RxMemoryOcAnimais.RecordCount(), 1);
        EXPECT_EQ(i.RxMTitulos.RecordCount(), 1);
    }
}

// Inside a transaction the caller began, the save commits nothing of its own: the caller commits
// (and what follows the commit runs then) or rolls back, its own rows with the import's.
TEST_F(GravacaoTest, ATransacaoDoChamadorFicaComOChamador) {
    for (const bool confirma : {false, true}) {
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega(true, true);
        GravacaoImportacaoXml gravacao(i);
        ResultadoGravacao r;
        {
            // Opened before the save and closed by its own scope, this unit of work is the outer
            // one. The row inserted next is the caller's own work and carries no access key.
            db::UnitOfWork chamador;
            Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) "
                               "VALUES (990401, 990031)"));
            r = gravacao.B_GravaClick(Tela());
            // The save has returned but the transaction is still open, and the two rows seen
            // through it are the caller's and the import's.
            EXPECT_TRUE(Db().InTransaction());
            EXPECT_EQ(Notas(), 2);
            // Nothing that follows the commit has run yet.
            EXPECT_EQ(Coluna("coalesce(arquivo_xml, '-')"), "-");
            // The commit belongs to the caller and also sets off what the save postponed. The
            // rollback discards both rows, and the postponed steps do not run.
            if (confirma)
                chamador.Commit();
            else
                chamador.Rollback();
        }
        EXPECT_EQ(Notas(), confirma ? 2 : 0);
        if (confirma) {
            // The XML was still empty before the commit, so finding it here shows that the
            // postponed step was kept for the caller's commit and then carried out.
            EXPECT_EQ(Coluna("length(arquivo_xml) > 0"), "t");
        }
    }

    // A failure inside the caller's transaction undoes the import only: the caller's work stays.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    ImportadorXml& i = Carrega(true, true);
    GravacaoImportacaoXml gravacao(i);
    // The failure comes after the invoice row is written, so there is something of the import to
    // undo while the caller's transaction remains open.
    gravacao.etapaItens = [](core::Chave) {
        throw core::Exception(QStringLiteral("item recusado"));
    };
    db::UnitOfWork chamador;
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (990401, "
        "990031)"));
    // The exception passes through to the caller, but the transaction must remain usable: the
    // commit that follows has to succeed.
    EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })),
              "Erro ao importar nota 29248 - item recusado");
    EXPECT_TRUE(Db().InTransaction());
    chamador.Commit();
    // The single row left is the one the caller inserted.
    EXPECT_EQ(Notas(), 1);
}

// Inside a transaction that no unit of work began nothing would tell the save when it commits (the
// outcome, the XML and the close would come before a commit that may never be): the save refuses,
// on both roads, before it writes anything.
TEST_F(GravacaoTest, TransacaoSemUnidadeDeTrabalhoRecusada) {
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "screen");
        ImportadorXml& i = Carrega(true, batch);
        GravacaoImportacaoXml gravacao(i);
        bool aberta = false;
        gravacao.abreNota = [&](const ResultadoGravacao&) {
            aberta = true;
        };
        // Begun directly on the connection, so no UnitOfWork exists to which the save could attach
        // its later steps.
        Db().StartTransaction();
        // The refusal is raised on both roads, on screen too, which is why no dialog is expected.
        EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })),
                  "Erro ao importar nota 29248 - A importação não pode ser gravada dentro de uma transação "
                  "aberta fora de uma unidade de trabalho.");
        EXPECT_TRUE(Db().InTransaction());
        EXPECT_EQ(Notas(), 0);
        // The commit must find nothing of the import, neither a row nor a postponed step. The
        // count stays at zero, and the editor callback and the message list are checked after it.
        Db().Commit();
        EXPECT_EQ(Notas(), 0);
        EXPECT_FALSE(aberta);
        EXPECT_TRUE(dialogs.Messages().isEmpty()) << "no success told";
    }
}

// A document in ISO-8859-1 keeps its letters: the text stored is its characters, its declaration
// naming the UTF-8 that the column holds.
TEST_F(GravacaoTest, XmlEmIso88591GuardadoComSuasLetras) {
    // The fixture is changed as text: letters outside ASCII are added to one field, since those
    // are the ones whose bytes differ between the two encodings, and the declaration is made to
    // name ISO-8859-1.
    const QString texto =
        QString::fromUtf8(Fixture("42220575277525000178550030000292481295366801-procNFe.xml"))
            .replace(QStringLiteral("<natOp>Venda</natOp>"),
                     QStringLiteral("<natOp>Venda de produção</natOp>"))
            .replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"ISO-8859-1\""));
    // A replace that finds nothing leaves the text unchanged and says nothing. Without these two
    // checks a change in the fixture would let the test pass with nothing tested.
    ASSERT_TRUE(texto.contains(QStringLiteral("encoding=\"ISO-8859-1\"")));
    ASSERT_TRUE(texto.contains(QStringLiteral("produção")));
    // The conversion gives the importer real ISO-8859-1 bytes, in which an accented letter takes
    // one byte where UTF-8 uses two. Read as UTF-8 they would lose those letters.
    ImportadorXml& i = Carrega(true, true, texto.toLatin1());
    GravacaoImportacaoXml gravacao(i);
    gravacao.B_GravaClick(Tela());
    EXPECT_EQ(Coluna("arquivo_xml"), QString(texto).replace(QStringLiteral("encoding=\"ISO-8859-1\""),
                                                            QStringLiteral("encoding=\"UTF-8\"")));
}

// A failure after the commit (the XML store refused, or the connection lost on the way) leaves the
// invoice saved, and the clerk is told what was saved and what was not, never that nothing was:
// on screen a warning and, with the connection still there, the editor on the invoice; on the
// batch road the same text raised.
TEST_F(GravacaoTest, FalhaDepoisDoCommitDizOQueFoiGravado) {
    // Only an update that changes the XML is refused, so the insert of the invoice and the update
    // that closes it go through. IS DISTINCT FROM also sees the change from null to a text. When
    // the session setting is '1', the trigger first ends its own backend, which the client sees as
    // a lost connection. An unset setting reads as null and the branch is skipped.
    Sql(QStringLiteral(R"(
CREATE FUNCTION public.recusa_xml() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.arquivo_xml IS DISTINCT FROM OLD.arquivo_xml THEN
    IF current_setting('teste.perde_conexao', true) = '1' THEN
      PERFORM pg_terminate_backend(pg_backend_pid());
    END IF;
    RAISE EXCEPTION 'XML recusado no servidor';
  END IF;
  RETURN NEW;
END $$)"));
    Sql(QStringLiteral("CREATE TRIGGER recusa_xml BEFORE UPDATE ON xelpa_mat.nota_entrada "
                       "FOR EACH ROW EXECUTE FUNCTION public.recusa_xml()"));
    // A refused XML gives a single reason because the close can still run. A lost connection gives
    // two, since the close needs the same connection.
    const struct {
        const char* caso;
        bool batch, perde;
        QString motivos;
    } casos[] = {
        {"refused, screen", false, false,
         QStringLiteral("\n- o XML não foi guardado com a nota: XML recusado no servidor")},
        {"refused, batch", true, false,
         QStringLiteral("\n- o XML não foi guardado com a nota: XML recusado no servidor")},
        {"connection lost, screen", false, true,
         QStringLiteral("\n- o XML não foi guardado com a nota: a conexão com o banco de dados foi perdida"
                        "\n- a nota não foi fechada: a conexão com o banco de dados foi perdida")},
        {"connection lost, batch", true, true,
         QStringLiteral("\n- o XML não foi guardado com a nota: a conexão com o banco de dados foi perdida"
                        "\n- a nota não foi fechada: a conexão com o banco de dados foi perdida")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega(true, c.batch);
        GravacaoImportacaoXml gravacao(i);
        bool aberta = false;
        gravacao.abreNota = [&](const ResultadoGravacao&) {
            aberta = true;
        };
        // The false argument sets the value for the whole session and not for one transaction, so
        // it is still there when the XML is stored after the commit. It ends with the connection,
        // and the next case starts without it.
        if (c.perde)
            Sql(QStringLiteral("SELECT set_config('teste.perde_conexao', '1', false)"));
        // The warning contains the sequential of the new invoice, which is not known before the
        // save. Any dialog is accepted here and its text is compared afterwards.
        if (!c.batch)
            dialogs.ExpectAny();
        const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
        // The lost connection is opened again before the queries below, which use it to see what
        // the committed save left.
        if (c.perde)
            Db().Open(testsupport::TestConnInfo());
        EXPECT_EQ(Notas(), 1);
        const QString texto = QStringLiteral("Documento 29248 - A nota de entrada foi gravada (sequencial ") +
                              Coluna("sequencial_nota_entrada") + QStringLiteral("), mas:") + c.motivos +
                              QStringLiteral("\nAbra a nota no editor para concluí-la.");
        // The text is taken from where each road tells it: the raised message in batch, the last
        // dialog on screen. The test for an empty list is needed because last() may not be called
        // on one.
        const QString dito =
            c.batch ? r : (dialogs.Messages().isEmpty() ? QString() : dialogs.Messages().last().text);
        EXPECT_EQ(S(dito), S(texto)) << S(r);
        if (!c.batch) {
            EXPECT_TRUE(r.isEmpty()) << S(r);
        }
        // The update that failed was the one that stores the XML, so the column still has no value
        // although the invoice is there.
        EXPECT_EQ(Coluna("coalesce(arquivo_xml, '-')"), "-");
        if (c.perde) {
            EXPECT_EQ(Coluna("situacao"), "A");
        } else {
            EXPECT_NE(Coluna("situacao"), "A") << "the close still runs while it can";
        }
        // The editor is opened only on screen and only while there is a connection from which it
        // could read the invoice.
        EXPECT_EQ(aberta, !c.batch && !c.perde);
    }
}

// The whole XML is stored, however long.
TEST_F(GravacaoTest, OXmlInteiroEGuardado) {
    QByteArray xml = Fixture("42220575277525000178550030000292481295366801-procNFe.xml");
    // The filler is an XML comment placed just before the closing tag of the root, so the document
    // stays well formed while it grows by more than 200 KiB.
    const qsizetype fim = xml.lastIndexOf("</nfeProc>");
    ASSERT_GT(fim, 0);
    xml.insert(fim, "<!-- " + QByteArray(200 * 1024, 'x') + " -->");
    ASSERT_GT(xml.size(), 200 * 1024);
    ImportadorXml& i = Carrega(true, true, xml);
    GravacaoImportacaoXml gravacao(i);
    gravacao.B_GravaClick(Tela());
    // length counts characters and size counts bytes, so the two agree only for a document made of
    // one-byte characters, as this one has to be.
    EXPECT_EQ(Coluna("length(arquivo_xml)").toLongLong(), xml.size());
    // The digest finds changed content that a matching length would hide. Both sides write it as
    // lower-case hexadecimal.
    EXPECT_EQ(Coluna("md5(arquivo_xml)"),
              QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Md5).toHex()));
}

// A key that a live invoice of the company holds is refused by the database, and the message names
// that invoice; a cancelled one does not hold it.
TEST_F(GravacaoTest, ChaveJaImportadaERecusadaComANotaQueATem) {
    {
        // The first import takes the key, with today as its entry date because that is what Tela
        // gives.
        ImportadorXml& i = Carrega(true, true);
        GravacaoImportacaoXml gravacao(i);
        gravacao.B_GravaClick(Tela());
    }
    ASSERT_EQ(Notas(), 1);
    const QString entrada = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    ImportadorXml& i = Carrega(true, true);
    GravacaoImportacaoXml gravacao(i);
    // The number, date and key in the message are those of the invoice already stored. The date is
    // written as day, month and year, and the lines are parted by carriage returns.
    EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })),
              S(QStringLiteral(
                    "Erro ao importar nota 29248 - Uma nota de entrada com esta chave de acesso já existe "
                    "cadastrada no sistema\rDocumento: 29248\rData Entrada: ") +
                entrada + QStringLiteral("\rChave de Acesso: ") + QLatin1String(kChaveNFe)));
    EXPECT_EQ(Notas(), 1);
    // Cancelling the stored invoice frees its key. The next import of the same document is
    // accepted and the count becomes two, the cancelled row and the new one.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'C'"));
    ImportadorXml& j = Carrega(true, true);
    GravacaoImportacaoXml outra(j);
    outra.B_GravaClick(Tela());
    EXPECT_EQ(Notas(), 2);
}

// Two sessions importing the same key at once: the second waits for the first and is refused when
// the first commits, with the first's invoice named; one invoice stays.
TEST_F(GravacaoTest, DuasSessoesComAMesmaChaveDeixamUmaNota) {
    // The two promises fix the order between the threads: inserida tells that the other session
    // has its row in place, pode tells it that this one is about to save.
    std::promise<void> inserida;
    std::promise<void> pode;
    // The other session needs a connection of its own, since two statements on one connection
    // could not wait for each other. It runs on its own thread because the save blocks this one
    // until the other commits.
    auto outra = std::async(std::launch::async, [&] {
        PGconn* c = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
        auto exec = [c](const char* sql) {
            PGresult* r = PQexec(c, sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return ok;
        };
        // Each step runs only if the one before it succeeded. The row is inserted but not
        // committed, which is enough to hold the key. Its number 777 and its date differ from the
        // document's, so the message can show whose invoice was found.
        const bool ok =
            PQstatus(c) == CONNECTION_OK && exec("BEGIN") &&
            exec("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                 "nota_entrada, data_entrada, situacao, chave_acesso_nfe) VALUES (990501, 990031, "
                 "777, DATE '2026-01-02', 'A', '42220575277525000178550030000292481295366801')");
        // Signalled even when the insert failed, otherwise the test thread would wait for ever.
        // The failure is reported later through the returned value.
        inserida.set_value();
        pode.get_future().wait();
        // Commits as soon as the other session waits on the key (at most 10 s).
        const auto esperaPelaChave = [c] {
            PGresult* r =
                PQexec(c, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                          "AND wait_event_type = 'Lock'");
            // The count is read only when the query returned rows, and it is compared before
            // PQclear because the view points into the result's memory. A failed query counts as
            // not waiting yet.
            const bool espera =
                PQresultStatus(r) == PGRES_TUPLES_OK && std::string_view(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            return espera;
        };
        // The limit lets the thread finish even if nobody comes to wait on the key. It then
        // commits anyway, and the checks on the message and the count decide the result.
        for (int vez = 0; vez < 1000 && !esperaPelaChave(); ++vez)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without a successful insert there is no commit, and closing the connection discards
        // whatever was open.
        const bool confirmou = ok && exec("COMMIT");
        PQfinish(c);
        return confirmou;
    });
    // The document is loaded only once the other row exists. That row is not committed yet and so
    // cannot be seen from here, which leaves the conflict to be found at the insert.
    inserida.get_future().wait();
    ImportadorXml& i = Carrega(true, true);
    GravacaoImportacaoXml gravacao(i);
    pode.set_value();
    const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
    // Waits for the thread to end and confirms that its commit succeeded. Without that commit the
    // key would be free and the refusal below would have no cause.
    ASSERT_TRUE(outra.get());
    // The message names 777 and 02/01/2026, the values of the other session's row, so it was read
    // after that row was committed.
    EXPECT_EQ(S(r), S(QStringLiteral(
                          "Erro ao importar nota 29248 - Uma nota de entrada com esta chave de acesso já "
                          "existe cadastrada no sistema\rDocumento: 777\rData Entrada: 02/01/2026\rChave "
                          "de Acesso: ") +
                      QLatin1String(kChaveNFe)));
    EXPECT_EQ(Notas(), 1);
}

// The close after the commit: closed, the outcome says so; refused, the invoice stays saved and the
// outcome says it has inconsistencies (on the batch road the save raises that, with the reason).
TEST_F(GravacaoTest, FechamentoRecusadoDeixaANotaComInconsistencias) {
    {
        // A first save without any trigger shows that the close does move the status away from A.
        // Otherwise finding A further down would prove nothing.
        ImportadorXml& i = Carrega();
        GravacaoImportacaoXml gravacao(i);
        dialogs.Expect(kSucessoNFe);
        gravacao.B_GravaClick(Tela());
        EXPECT_NE(Coluna("situacao"), "A");
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    }
    // Only a change of status is refused. The update that stores the XML leaves the status alone
    // and passes, so the close is the one step that fails.
    Sql(QStringLiteral(R"(
CREATE FUNCTION public.recusa_fechamento() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.situacao IS DISTINCT FROM OLD.situacao THEN
    RAISE EXCEPTION 'Fechamento recusado no servidor';
  END IF;
  RETURN NEW;
END $$)"));
    Sql(QStringLiteral(R"(
CREATE TRIGGER recusa_fechamento BEFORE UPDATE ON xelpa_mat.nota_entrada
  FOR EACH ROW EXECUTE FUNCTION public.recusa_fechamento())"));
    for (const bool batch : {false, true}) {
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega(true, batch);
        GravacaoImportacaoXml gravacao(i);
        bool aberta = false;
        // The outcome passed to the editor callback must already carry the inconsistency, since
        // the callback runs after the close was tried.
        gravacao.abreNota = [&](const ResultadoGravacao& r) {
            aberta = true;
            EXPECT_TRUE(r.inconsistencias);
        };
        if (!batch)
            dialogs.Expect(QStringLiteral("Documento 29248 - Importado com inconsistências!"));
        const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
        // Only the beginning is compared, up to the server's reason, so whatever text follows that
        // reason does not matter. On screen nothing is raised, because the dialog has told it.
        if (batch)
            EXPECT_TRUE(r.startsWith(QStringLiteral("Erro ao importar nota 29248 - Multi CTe importado com "
                                                    "inconsistências.\nFechamento recusado no servidor")))
                << S(r);
        else
            EXPECT_TRUE(r.isEmpty()) << S(r);
        EXPECT_EQ(aberta, !batch);
        // The invoice stays in its open status and still has its XML, so a refused close does not
        // undo the steps that succeeded.
        EXPECT_EQ(Coluna("situacao"), "A");
        EXPECT_EQ(Coluna("length(arquivo_xml) > 0"), "t");
    }
}

// The links of the invoice: the cattle orders of the screen, the occurrence reports (the report
// marked as invoiced unless the category prints its own return note; a report of operation 'R' left
// alone), and the refund rule of a report whose sales order is paid by card. A return writes the
// customer and no supplier.
TEST_F(GravacaoTest, VinculosDaNota) {
    const core::Chave animais = Categoria(990109, QStringLiteral("exige_ordem_compra_animais = 1"));
    // The two return categories differ only in imprime_nota_devolucao, so a difference in how the
    // reports are marked comes from that flag.
    const core::Chave devolucao = Categoria(
        990110,
        QStringLiteral("devolucao = 1, solicitar_boletim_ocorrencia = 1, imprime_nota_devolucao = 0"));
    const core::Chave imprime = Categoria(
        990111,
        QStringLiteral("devolucao = 1, solicitar_boletim_ocorrencia = 1, imprime_nota_devolucao = 1"));
    // Sales order 990701 is paid by a charge kind of type CT and 990702 has none. Report 990801
    // belongs to the first order, 990802 and 990803 to the second, with operations I, R and P.
    // Each report thus tests one rule of its own.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total) VALUES (990301, 10), (990302, 20);
INSERT INTO xelpa_fin.cliente (codigo_cliente, id_entidade) VALUES (990021, 990001);
INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (990601, 'Cartão', 'CT');
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, id_especie_cobranca) VALUES (990701, 990031, 990601),
  (990702, 990031, NULL);
UPDATE xelpa.config_xelpa SET inicio_nova_dev_financeira = DATE '2020-01-01';
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, sequencial_pedido, operacao,
  nota_entrada) VALUES (990801, 990031, 990701, 'I', 0), (990802, 990031, 990702, 'R', 0),
  (990803, 990031, 990702, 'P', 0))"));
    // Saves the document once with the given category and links and returns the key of the new
    // invoice. It deletes the previous invoice first, because every call imports the same document
    // and would find its key taken.
    auto salva = [&](core::Chave categoria, std::initializer_list<std::pair<const char*, double>> linhas) {
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega();
        for (const auto& [dataset, id] : linhas) {
            // The tag BO selects the occurrence reports and any other tag the cattle orders. The
            // name of the key field then follows from the dataset chosen.
            db::MemDataSet& ds =
                QLatin1String(dataset) == QLatin1String("BO") ? i.RxMemoryBO : i.RxMemoryOcAnimais;
            ds.Append();
            ds.FieldByName(
                  QLatin1String(&ds == &i.RxMemoryBO ? "ID_BOLETIM_OCORRENCIA_DEV" : "ID_ORDEM_COMPRA_GADO"))
                .SetAsFloat(id);
            ds.Post();
        }
        GravacaoImportacaoXml gravacao(i);
        dialogs.ExpectContaining(QStringLiteral("Documento 29248 - "));
        TelaGravacao tela = Tela();
        tela.categoria = categoria;
        return gravacao.B_GravaClick(tela).nota;
    };

    // Two orders are linked to show that every row of the dataset is written and not only the
    // current one. This category is no return, so the invoice has a supplier and no customer.
    core::Chave nota = salva(animais, {{"OC", 990301}, {"OC", 990302}});
    EXPECT_EQ(
        S(Scalar(QStringLiteral("SELECT string_agg(id_ordem_compra_gado::text, ',' ORDER BY 1) FROM "
                                "xelpa_mat.nota_entrada_ordem_compra_gado WHERE sequencial_nota_entrada = %1")
                     .arg(nota.valor()))),
        "990301,990302");
    EXPECT_EQ(S(Coluna("concat_ws('|', codigo_fornecedor, coalesce(codigo_cliente::text, '-'))")),
              "990011|-");

    const QString boletins = QStringLiteral(
        "SELECT string_agg(concat_ws('/', id_boletim_ocorrencia_dev, coalesce(sequencial_nota_entrada::text, "
        "'-'), "
        "nota_entrada), ',' ORDER BY id_boletim_ocorrencia_dev) FROM xelpa_ven.boletim_ocorrencia_dev");
    // Report 990801 receives the invoice and the mark 1. Report 990802 was chosen as well, but its
    // operation is R and it keeps null and 0, just like 990803, which was not chosen.
    nota = salva(devolucao, {{"BO", 990801}, {"BO", 990802}});
    const QString n = nota.texto();
    EXPECT_EQ(S(Scalar(boletins)), S(QStringLiteral("990801/%1/1,990802/-/0,990803/-/0").arg(n)));
    // The customer takes the supplier's place on a return. The rule R comes from report 990801,
    // whose sales order is the one paid by card.
    EXPECT_EQ(S(Coluna("concat_ws('|', coalesce(codigo_fornecedor::text, '-'), codigo_cliente, "
                       "regra_financeira_devolucao)")),
              "-|990021|R");

    // Clears the link and the mark left by the previous save, so the next reading of the reports
    // shows only what the third save writes.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = NULL, nota_entrada = 0"));
    // With the category that prints its own note the report is linked but keeps the mark 0. Its
    // sales order has no charge kind, so no refund rule is stored either.
    nota = salva(imprime, {{"BO", 990803}});
    EXPECT_EQ(S(Scalar(boletins)), S(QStringLiteral("990801/-/0,990802/-/0,990803/%1/0").arg(nota.texto())));
    EXPECT_EQ(Coluna("coalesce(regra_financeira_devolucao, '-')"), "-");
}

// A CT-e: kind and freight kind of a CT-e, the service value of a service category, a start
// municipality that is no city of the table and an end one that is.
TEST_F(GravacaoTest, ColunasDeUmCTe) {
    const core::Chave servico = Categoria(990112, QStringLiteral("servicos = 1"));
    // This is the city the end municipality of the document is matched with, by its IBGE code. The
    // invoice stores the city's id, which is why destino_frete is expected as 990901.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES "
        "(990901, 'Exterior', 'EX', 9999999)"));
    ImportadorXml& i = Carrega(false, true);
    // References left in the document would be checked against invoices that this test does not
    // create, and the save would stop there.
    Referencias(i, {});
    GravacaoImportacaoXml gravacao(i);
    TelaGravacao tela = Tela();
    tela.categoria = servico;
    gravacao.B_GravaClick(tela);
    // The service category puts the whole 100.00 in valor_servico and leaves the products at zero.
    // The start municipality was not found in the table, so origem_frete stays null and shows as
    // '-'.
    EXPECT_EQ(S(Coluna("concat_ws('|', especie, tipo_frete, valor_total, valor_servico, total_produtos, "
                       "coalesce(origem_frete::text, '-'), destino_frete, id_modelo_documento_efd, "
                       "codigo_fornecedor)",
                       kChaveCTe)),
              "CTe|C|100.00|100.00|0.00|-|990901|990157|990012");
}

// The expense contract is stored as the key typed, also one beyond 32 bits, with the instalment's
// due date; a category without contracts stores neither.
TEST_F(GravacaoTest, ContratoGravadoInteiro) {
    const core::Chave contrato = Categoria(990113, QStringLiteral("contrato_despesa = 1"));
    // Ten days ahead keeps the instalment later than today's entry date, so the overdue check does
    // not interfere.
    const QDate vencimento = QDate::currentDate().addDays(10);
    struct Caso {
        const char* nome;
        core::Chave categoria;
        const char* digitado;
        std::string gravado;
    };
    const std::string dia = vencimento.toString(Qt::ISODate).toStdString();
    // The blanks around 12 are dropped before the key is stored. The key 3000000001 is larger than
    // 2147483647, the highest signed 32-bit value, so passing it through an int would spoil it. In
    // the last case both values are typed and neither is stored.
    const Caso casos[] = {
        {"contrato comum", contrato, " 12 ", "12|" + dia},
        {"contrato além de 2^31", contrato, "3000000001", "3000000001|" + dia},
        {"categoria sem contrato", kCategoria, "3000000001", "-|-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega();
        GravacaoImportacaoXml gravacao(i);
        dialogs.Expect(kSucessoNFe);
        TelaGravacao tela = Tela();
        tela.categoria = c.categoria;
        tela.contrato = QString::fromUtf8(c.digitado);
        tela.vencimentoParcela = vencimento;
        gravacao.B_GravaClick(tela);
        EXPECT_EQ(S(Coluna("concat_ws('|', coalesce(id_contrato::text, '-'), "
                           "coalesce(vencimento_parcela::date::text, '-'))")),
                  c.gravado);
    }
}

// The replication mode of the approvals is off again on every way out of its block.
TEST_F(GravacaoTest, ModoReplicacaoDesligadoEmTodoCaminho) {
    // Reads the mode as N both when the setting does not exist and when it is blank. The blank
    // matters because PostgreSQL may return an empty text, and not null, for a custom setting
    // whose transaction has ended.
    const QString modo =
        QStringLiteral("SELECT coalesce(nullif(current_setting('xelpa.replicacao', true), ''), 'N')");
    // The first two ways out share one transaction that stays open. The N read after each block is
    // therefore the work of the ModoReplicacao object's end and not of a commit or rollback.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        {
            ModoReplicacao ligado;
            EXPECT_EQ(Scalar(modo), "S");
        }
        EXPECT_EQ(Scalar(modo), "N");
        try {
            ModoReplicacao ligado;
            // Leaving the block by an exception still destroys ModoReplicacao. No statement failed
            // on the server, so the transaction can go on and the mode can be read at once.
            throw core::Exception(QStringLiteral("aprovação recusada"));
        } catch (const core::Exception&) {
        }
        EXPECT_EQ(Scalar(modo), "N");
    });
    // A statement that fails inside the block: the rollback ends the mode with the transaction.
    EXPECT_THROW(db::UnitOfWork::Run([&](db::UnitOfWork&) {
                     ModoReplicacao ligado;
                     // Unlike the exception above, a division by zero leaves the transaction
                     // aborted, and PostgreSQL refuses further statements until the rollback. The
                     // mode cannot be switched off by a statement there, so it has to end together
                     // with the transaction.
                     Sql(QStringLiteral("SELECT 1 / 0"));
                 }),
                 core::Exception);
    // Read after the unit of work has rolled back, on the same session, which shows that the mode
    // did not outlive its transaction.
    EXPECT_EQ(Scalar(modo), "N");
}
