// Binding and header load of a 990-item NF-e 4.00 (about 1.5 MB): the importer's reading of the
// bytes (parse and the checks that refuse bad input) beside a bare pugixml parse of the same bytes,
// the peer; and the binding with the header load (header, party, instalments) over answers held in
// memory. The aim: the importer's parse within 1.5 times the bare parse. Needs no database.
//
// With a test cluster (XELPA_TEST_PGHOST / XELPA_TEST_PGPORT) also the category's item mapping of the
// same document, every item remembered, over the test database: as the importer does it (remembered
// mappings, earlier entries, entry tax rules and the grid rules' lookups read for all items at once)
// beside the same mapping reading them item by item, one statement per item and lookup. Arg 0: 0
// remembered mappings, 1 automatic entry taxes. The aim: at least 10 times faster, under 100 ms.
#include "BenchStart.h"
#include "platform/db/Connection.h"
#include "platform/db/Types.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"
#include "xml_import/shared/NormalizaDepara.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <pugixml.hpp>
#include <stdexcept>
#include <thread>

namespace {

// An NF-e of `itens` items with three instalments and the 2026 IBS/CBS groups on every item.
QByteArray DocumentoDeItens(int itens) {
    {
        // The fixed head. The digits after "NFe" in the Id are the access key that kChaveBench
        // repeats, and the emitter's CNPJ 75277525000178 is the one the seeded supplier carries,
        // so a change here has to be made in those places too.
        QByteArray x =
            R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292481295366801"><ide><cUF>42</cUF><mod>55</mod><serie>3</serie><nNF>29248</nNF><dhEmi>2026-07-03T08:52:04-03:00</dhEmi></ide><emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>)";
        // Items are numbered from 1, and their values vary by remainder so that the rows are not
        // all alike. Item 1 gets code P-1, quantity 1.1250 and value 11.99; item 499 gets 509.99,
        // and item 500 falls back to 10.99 because 500 % 500 is 0. The code P-i is what the seeded
        // supplier links match on, while CFOP and tax codes stay the same on every item.
        for (int i = 1; i <= itens; ++i)
            x +=
                QStringLiteral(
                    "<det nItem=\"%1\"><prod><cProd>P-%1</cProd><xProd>CORTE BOVINO RESFRIADO LOTE %1</xProd>"
                    "<CFOP>5101</CFOP><uCom>KG</uCom><qCom>%2.1250</qCom><vUnCom>31.9000000000</vUnCom>"
                    "<vProd>%3.99</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
                    "<vBC>%3.99</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS><IPI><cEnq>999</"
                    "cEnq>"
                    "<IPITrib><CST>50</CST><vBC>0.00</vBC><pIPI>0.00</pIPI><vIPI>0.00</vIPI></IPITrib></IPI>"
                    "<PIS><PISAliq><CST>01</CST><vBC>%3.99</vBC><pPIS>1.65</pPIS><vPIS>1.00</vPIS></"
                    "PISAliq></PIS>"
                    "<COFINS><COFINSAliq><CST>01</CST><vBC>%3.99</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>4.00"
                    "</vCOFINS></COFINSAliq></COFINS><IBSCBS><CST>000</CST><gIBSCBS><vBC>%3.99</vBC>"
                    "<vIBS>0.10</vIBS><vCBS>0.90</vCBS></gIBSCBS></IBSCBS></imposto></det>")
                    .arg(i)
                    .arg(i % 97)
                    .arg(i % 500 + 10)
                    .toUtf8();
        // The tail is fixed for any number of items: the totals are not computed from the loop
        // above. The three instalments add up to the invoice value, 100000.00 + 100000.00 +
        // 56640.02 = 256640.02, and each one becomes a payable in the save.
        x +=
            R"(<total><ICMSTot><vBC>0.00</vBC><vProd>256640.02</vProd><vFrete>0.00</vFrete><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vST>0.00</vST><vOutro>0.00</vOutro><vNF>256640.02</vNF></ICMSTot><IBSCBSTot><vBCIBSCBS>256640.02</vBCIBSCBS></IBSCBSTot></total><transp><modFrete>0</modFrete><vol><esp>CAIXAS</esp><pesoL>990.000</pesoL><pesoB>1100.000</pesoB></vol></transp><cobr><fat><nFat>1</nFat><vOrig>256640.02</vOrig></fat><dup><nDup>001</nDup><dVenc>2026-08-03</dVenc><vDup>100000.00</vDup></dup><dup><nDup>002</nDup><dVenc>2026-09-03</dVenc><vDup>100000.00</vDup></dup><dup><nDup>003</nDup><dVenc>2026-10-03</dVenc><vDup>56640.02</vDup></dup></cobr></infNFe></NFe></nfeProc>)";
        return x;
    }
}

// The 990-item one.
const QByteArray& documento() {
    // Built on the first call and kept until the program ends. The parse and header benchmarks
    // call this before their timed loop, so the cost of building the text does not enter their
    // figures.
    static const QByteArray xml = DocumentoDeItens(990);
    return xml;
}

// The database's answers, held in memory.
class FonteMemoria : public xml_import::FonteImportacao {
public:
    // The advances' data set needs its field defined before it is opened. It stays empty, so every
    // question about advances is answered with no rows, and Adiantamentos can hand out a reference
    // to it for as long as this source lives.
    FonteMemoria() {
        m_titulos.AddField(QStringLiteral("VALOR_ABERTO"), db::FieldType::BCD);
        m_titulos.Open();
    }
    // The same supplier for whatever is asked. The values have to agree with the seeds: code 7 is
    // the supplier of the links and the invoice, SC is the origin state of the seeded ICMS rule,
    // and 10 is the entity that SemeiaImportacao inserts.
    std::optional<xml_import::ParteXml> Parte(core::Chave, const QString&) override {
        xml_import::ParteXml p;
        p.codigoFornecedor = core::Chave(7);
        p.nome = QStringLiteral("Frigorifico");
        p.uf = QStringLiteral("SC");
        p.idEntidade = core::Chave(10);
        p.naturezaEstabelecimento = 2;
        return p;
    }
    // The category exit's reads: the database's (null) or another way of reading it.
    xml_import::FonteMapeamento* mapeamento = nullptr;
    // The pointer is borrowed: whoever sets it keeps the object alive for as long as the importer
    // may ask. ImportacaoBench does so by holding both in one struct.
    xml_import::FonteMapeamento* Mapeamento() override { return mapeamento; }
    // PR is the destination state of the seeded ICMS rule and the state of the seeded company 1,
    // so the rule from SC to PR can match.
    QString UfEmpresa(core::Chave) override { return QStringLiteral("PR"); }
    db::DataSet& Adiantamentos(const QString&, core::Chave) override { return m_titulos; }
    void LimpaAdiantamentosTomados() override {}
    void TomaAdiantamento(core::Chave) override {}
    void ReabreAdiantamentos() override {}
    std::optional<xml_import::RegrasFrete> Frete(core::Chave, core::Chave) override { return std::nullopt; }
    std::optional<xml_import::NotaReferenciada> NotaDaChave(const QString&, core::Chave) override {
        return std::nullopt;
    }
    std::optional<QString> RazaoSocialFornecedor(core::Chave) override { return std::nullopt; }

private:
    db::MemDataSet m_titulos;
};

// The floor for the comparison. load_buffer parses a private copy and leaves the input as it was,
// so the same bytes serve every iteration. The document is declared inside the loop, which puts
// its allocation and release in the measured time, as in the importer's benchmark below.
void Parse_Pugixml(benchmark::State& state) {
    const QByteArray& xml = documento();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(xml.constData(), size_t(xml.size())));
    }
    // Bytes over all iterations, from which the library prints a throughput. The widening to 64
    // bits comes before the multiplication, as 1.5 MB times a few thousand iterations would not
    // fit in 32 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(Parse_Pugixml)->Unit(benchmark::kMillisecond);

void Parse_DocumentoXml(benchmark::State& state) {
    const QByteArray& xml = documento();
    for (auto _ : state) {
        // A new object for each iteration, so every pass reads the bytes from the start. Info() is
        // handed to DoNotOptimize so that the compiler cannot drop the work as unused.
        xml_import::DocumentoXml doc(xml, xml_import::TipoXml::NFe);
        benchmark::DoNotOptimize(doc.Info());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(Parse_DocumentoXml)->Unit(benchmark::kMillisecond);

// One importer serves all iterations, so each pass binds over what the pass before it left, and
// the construction of the importer is not measured. No mapping source is set and the category exit
// is not called, so no item is mapped here.
void Header_Load(benchmark::State& state) {
    const QByteArray& xml = documento();
    FonteMemoria fonte;
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonte, linhas);
    imp.contexto.lote = true;
    imp.nEspecie = QStringLiteral("NFE");
    for (auto _ : state) {
        // The binding comes first: the header load takes no document of its own and works on what
        // ExecutaWS has bound.
        imp.ExecutaWS(xml, imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
        benchmark::DoNotOptimize(imp.RxMTitulos.RecordCount());
    }
}
BENCHMARK(Header_Load)->Unit(benchmark::kMillisecond);

// --- The item mapping over the test database

constexpr core::Chave kCategoria{7};

// The 990 materials the supplier's codes are remembered as (each of its own fiscal classification),
// the category's mappings of the document's codes, the general entry tax rules, the codes' tables.
void SemeiaMapeamento() {
    // The seeds mirror DocumentoDeItens. Item g carries code P-g, linked to material 100000 + g,
    // whose fiscal classification is g, so the rules are asked for 990 different classifications.
    // The four depara rows translate the document's codes: CFOP 5101 to 1101, ICMS 000 to 000, IPI
    // 050 to 00, PIS/COFINS 01 to 50. The rule rows are keyed by those translated codes. ANALYZE
    // at the end gives the planner statistics for the tables just filled; without it, the plans
    // measured would rest on default guesses.
    testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, uf, incidencia_trib_pis_cofins) VALUES (1, 'PR', 1);
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf) VALUES (7, 'Frigorifico', '75277525000178', 'SC');
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (7, 'Compra');
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG', 'Quilograma');
INSERT INTO xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (1, 'Central', 1);
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta, id_classificacao_fiscal)
SELECT 100000 + g, 'CORTE BOVINO ' || g, 'KG', 'D', 1, 0, g FROM generate_series(1, 990) g;
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao)
SELECT 100000 + g, 'KG', 1 FROM generate_series(1, 990) g;
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) SELECT 1, 100000 + g, 1 FROM generate_series(1, 990) g;
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) SELECT g, 7, 100000 + g, 'P-' || g FROM generate_series(1, 990) g;
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao)
  VALUES (1101, 'Compra para industrialização', 'DE', 'E');
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, codigo_tipo_tributacao, codigo_tipo_reducao)
  VALUES ('000', 1, 0);
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, operacao, codigo_tipo_tributacao) VALUES ('00', 'E', 1);
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, operacao, codigo_tipo_tributacao,
  aliq_pis_nao_cumulativo, aliq_cofins_nao_cumulativo) VALUES ('50', 'E', 1, 1.65, 7.6);
INSERT INTO xelpa_mat.depara_natureza_operacao VALUES (1, 7, 5101, 1101);
INSERT INTO xelpa_mat.depara_situacao_tributaria VALUES (1, 7, '000', '000');
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi VALUES (1, 7, '050', '00');
INSERT INTO xelpa_mat.depara_st_pis_cofins VALUES (1, 7, '01', '50');
INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,
  uf_destino, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota) VALUES (1, 7, 'SC', 'PR', 1101, '000', 12);
INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,
  codigo_situacao_tributaria, aliquota) VALUES (1, 7, '00', 0);
INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,
  codigo_situacao_tributaria, aliquota_pis, aliquota_cofins) VALUES (1, 7, '50', 1.65, 7.6);
UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = '2026-01-01';
ANALYZE xelpa_mat.material, xelpa_mat.material_fornecedor, xelpa_mat.conversao_unidade, xelpa_mat.estoque;
)"));
}

// The peer: the same mapping reading item by item. Each item's remembered codes, earlier entry and
// rules are asked for alone (one statement each), and the grid's rules read for each row themselves.
class FonteItemAItem : public xml_import::FonteMapeamentoSql {
public:
    // Splits one request for all codes into requests of a single code each and joins the answers.
    // With this document there are 990 products and one code of each of the four other kinds, so
    // 990 x 5 = 4950 requests go to the base class where the importer makes one.
    xml_import::RespostaDepara Depara(const xml_import::PedidoDepara& p) override {
        xml_import::RespostaDepara r;
        // Takes two member pointers: the set in the request that receives the code, and the
        // container in the answer that is copied out. They must name the same kind of code, or the
        // answer read would be an empty one.
        auto um = [&](auto membro, const auto& codigo, auto resposta) {
            // A fresh request each time, so that just the one code is in it. The three fields that
            // narrow the search are copied over; a field added to PedidoDepara that also narrows
            // it has to be copied here as well, or the two ways would no longer ask the same
            // question.
            xml_import::PedidoDepara so;
            so.cnpjEmitente = p.cnpjEmitente;
            so.categoria = p.categoria;
            so.codigoEmpresa = p.codigoEmpresa;
            (so.*membro).insert(codigo);
            // The qualified name calls the base class's reading directly. An unqualified call
            // would come back to this override and recurse.
            const xml_import::RespostaDepara lida = FonteMapeamentoSql::Depara(so);
            (r.*resposta).insert((lida.*resposta).begin(), (lida.*resposta).end());
        };
        // The mapping asks once for all: a reader item by item asks for each item's codes (every item
        // here has a product code of its own and the same tax codes).
        for (const QString& produto : p.produtos) {
            um(&xml_import::PedidoDepara::produtos, produto, &xml_import::RespostaDepara::produtos);
            // The tax codes are asked for again for every product, although the answers repeat.
            // That repetition is the cost being measured, so these loops should not be moved out
            // of the product loop.
            for (qint64 c : p.cfops)
                um(&xml_import::PedidoDepara::cfops, c, &xml_import::RespostaDepara::cfops);
            for (const QString& c : p.icms)
                um(&xml_import::PedidoDepara::icms, c, &xml_import::RespostaDepara::icms);
            for (const QString& c : p.ipi)
                um(&xml_import::PedidoDepara::ipi, c, &xml_import::RespostaDepara::ipi);
            for (const QString& c : p.pisCofins)
                um(&xml_import::PedidoDepara::pisCofins, c, &xml_import::RespostaDepara::pisCofins);
        }
        return r;
    }
    std::map<xml_import::ChaveLancamento, QString>
    UltimosLancamentos(const std::set<xml_import::ChaveLancamento>& chaves) override {
        std::map<xml_import::ChaveLancamento, QString> r;
        // Each key travels in a set of its own. As every call answers for a different key, merge
        // brings the answers together without one displacing another.
        for (const auto& k : chaves)
            r.merge(FonteMapeamentoSql::UltimosLancamentos({k}));
        return r;
    }
    invoice_items::RegrasPorClassificacao RegrasICMS(const invoice_items::ChavesRegraEntrada& c,
                                                     const std::set<qint64>& classes) override {
        // The lambda keeps the rule keys fixed and varies just the classification. Over 990
        // classifications each of the three taxes makes 990 calls, 2970 in all when the automatic
        // taxes ask for every one.
        return umaAUma(classes,
                       [&](const std::set<qint64>& k) { return FonteMapeamentoSql::RegrasICMS(c, k); });
    }
    invoice_items::RegrasPorClassificacao RegrasIPI(const invoice_items::ChavesRegraEntrada& c,
                                                    const std::set<qint64>& classes) override {
        return umaAUma(classes,
                       [&](const std::set<qint64>& k) { return FonteMapeamentoSql::RegrasIPI(c, k); });
    }
    invoice_items::RegrasPorClassificacao RegrasPISCOFINS(const invoice_items::ChavesRegraEntrada& c,
                                                          const std::set<qint64>& classes) override {
        return umaAUma(classes,
                       [&](const std::set<qint64>& k) { return FonteMapeamentoSql::RegrasPISCOFINS(c, k); });
    }
    // Each tax apart, each classification alone.
    invoice_items::RegrasEntradaLote Regras(const invoice_items::ChavesRegraEntrada& c,
                                            const std::set<qint64>& classes) override {
        // Naming FonteMapeamento passes over the version in FonteMapeamentoSql. The three tax
        // methods are virtual, so when the general version calls them, it reaches the overrides
        // above and the reading stays split.
        return FonteMapeamento::Regras(c, classes);
    }
    // Left empty on purpose: filling the grid's lookups ahead of time would give this peer the
    // very advantage it is there to be compared with.
    void PreparaGrade(xml_import::GradeItensXml&, const std::vector<xml_import::LinhaGradeXml>&) override {}

private:
    // Calls `le` with a set of one classification at a time and merges the results. An empty set
    // of classifications gives an empty answer with no call made.
    template <typename Le>
    static invoice_items::RegrasPorClassificacao umaAUma(const std::set<qint64>& classes, Le le) {
        invoice_items::RegrasPorClassificacao r;
        for (qint64 c : classes)
            r.merge(le({c}));
        return r;
    }
};

// The category exit of a freshly loaded document; the load is not timed.
void Mapeia(xml_import::ImportadorXml& imp, bool automatico) {
    // The order matters. The document is bound and its header loaded first, then the entry date is
    // set, and just then is the automatic tax switch evaluated, as it takes no date as an
    // argument. The seed starts automatic entry taxes on 2026-01-01, so 2026-07-10 lies inside the
    // period, while the null date stands for the run with remembered mappings.
    imp.ExecutaWS(documento(), imp.nEspecie);
    imp.CarregaDadosNotaFiscal();
    imp.DataEntrada = automatico ? QDate(2026, 7, 10) : QDate();
    imp.HabilitaDesabilitaImpostoEntradaAutomatico();
}

// What a mapping gave, row by row, to tell that both ways map alike.
QString Resultado(xml_import::ImportadorXml& imp) {
    QStringList r;
    db::DataSet& d = imp.RxMemoryData;
    // Leaves the cursor at the end of the importer's rows. Both ways fill the rows in document
    // order, so joining them as text compares the same item with the same item.
    for (d.First(); !d.Eof(); d.Next()) {
        QStringList l;
        // The fields cover what each kind of reading decides: the material with its unit, factor
        // and warehouse, the four translated codes, and the rates with the rule they came from. A
        // mapping that begins to fill another field needs it listed here to have it compared.
        for (const char* c : {"ProdutoPara", "DescricaoProdutoPara", "UnidadeMaterial", "FatorConversao",
                              "CfopPara", "IcmsPara", "IpiPara", "CofinsPara", "AliquotaPis", "ValorPIS",
                              "AliquotaIcms", "id_parametro_imp_ent_ICMS", "CodigoAlmoxarifado"})
            l << d.FieldByName(QLatin1String(c)).AsString();
        r << l.join(QLatin1Char('|'));
    }
    return r.join(QLatin1Char('\n'));
}

// An importer on the batch road over the bench's company, reading at once or item by item.
struct ImportacaoBench {
    // The importer is given references to `fonte` and `linhas`, and `fonte` may point to
    // `porItem`. Members are destroyed in reverse order, so `imp`, declared last, goes before the
    // things it refers to; keep it last.
    FonteMemoria fonte;
    FonteItemAItem porItem;
    xml_import::LinhasImportacaoXml linhas;
    std::unique_ptr<xml_import::ImportadorXml> imp;
    explicit ImportacaoBench(bool itemAItem) {
        // Set before the importer is built, so that it meets the same source from the start. When
        // the flag is false the pointer stays null, which selects the importer's own reading from
        // the database.
        if (itemAItem)
            fonte.mapeamento = &porItem;
        imp = std::make_unique<xml_import::ImportadorXml>(fonte, linhas);
        imp->contexto.lote = true;
        imp->nEspecie = QStringLiteral("NFE");
        // Company 1 and state PR are the ones the seeds use for the warehouse and the ICMS rule.
        imp->CodigoEmpresa = core::Chave(1);
        imp->UfEmpresa = QStringLiteral("PR");
    }
};

void Mapeamento(benchmark::State& state, bool itemAItem) {
    const bool automatico = state.range(0) == 1;
    ImportacaoBench b(itemAItem);
    for (auto _ : state) {
        // The load runs again for every iteration, because the mapping fills the rows in place and
        // a second exit over rows already mapped would not be the same work. With the timer
        // stopped around it, just SaidaCategoria is measured.
        state.PauseTiming();
        Mapeia(*b.imp, automatico);
        state.ResumeTiming();
        b.imp->SaidaCategoria(kCategoria);
        // Guards the figure: a mapping that lost rows would look fast, so the run is marked as
        // failed instead of reporting a time.
        if (b.imp->RxMemoryData.RecordCount() != 990)
            state.SkipWithError("the items were not all mapped");
    }
}
void Mapeamento_DeUmaVez(benchmark::State& state) {
    Mapeamento(state, false);
}
void Mapeamento_ItemAItem(benchmark::State& state) {
    Mapeamento(state, true);
}

// Both ways give the same rows; the program ends when they do not.
void ConfereMapeamentos() {
    // Runs once before any benchmark, for remembered mappings and then for automatic taxes. Each
    // way gets a new importer, so nothing mapped by the first can reach the second. The flag
    // doubles as the index: r[0] holds the reading at once, r[1] the one item by item.
    for (const bool automatico : {false, true}) {
        QString r[2];
        for (const bool itemAItem : {false, true}) {
            ImportacaoBench b(itemAItem);
            Mapeia(*b.imp, automatico);
            b.imp->SaidaCategoria(kCategoria);
            r[itemAItem] = Resultado(*b.imp);
        }
        // Equality alone is not enough, as two empty results are equal too. Material codes run
        // from 100001 to 100990 and each contains "100", so fewer than 990 occurrences means that
        // some item went without its material.
        if (r[0] != r[1] || r[0].count(QStringLiteral("100")) < 990) {
            std::fprintf(stderr, "the two mappings differ (%s)\n",
                         automatico ? "automatic taxes" : "mappings");
            std::exit(1);
        }
    }
}

// --- The whole import over the test database: bind, header load, category mapping, save and commit
// (then, as the save does after its commit, the XML stored and the invoice closed). Beside it the
// same import with the save written one statement per row over bare libpq, as a save that checks,
// looks up and writes row by row would: per item row the supplier link, the unit conversion and the
// four remembered codes (each looked up, then updated or inserted), the warehouse, unit and three
// situation checks and the item's insert; per payable its insert and cost.

// What the save needs beyond the mapping: the supplier's entity, the document model, the payables'
// species.
void SemeiaImportacao() {
    // The entity goes in before the supplier that is pointed at it. Its id 10 is the one
    // FonteMemoria::Parte answers with, and its CNPJ is the emitter's in the document.
    testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa)
  VALUES (10, 10, 'Frigorifico', '75277525000178', 'SC', 1);
UPDATE xelpa_mat.fornecedor SET id_entidade = 10 WHERE codigo_fornecedor = 7;
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES (55, '55', 'NF-e');
INSERT INTO xelpa_mat.parametro_materiais (codigo_empresa, sequencial_especie_default) VALUES (1, 1);
)"));
}

// The Id of the document without its "NFe" prefix. The documents of all three sizes share it, and
// ApagaNota finds the saved invoice by it; if the two drifted apart, nothing would be deleted and
// the next import would meet the earlier invoice.
const char* const kChaveBench = "42220575277525000178550030000292481295366801";

// The invoice of an iteration deleted again (with what hangs off it), so the next one imports anew.
void ApagaNota() {
    // The costs go first, because they are found through the payables of the invoice, and once the
    // invoice is gone the subquery has nothing to lead to them. Supplier links, unit conversions
    // and remembered codes are left in place, so each iteration finds the same ones already there.
    testsupport::ExecSql(
        QStringLiteral(
            "DELETE FROM xelpa_fin.custo_titulo_pagar c USING xelpa_fin.titulo_pagar t WHERE "
            "t.sequencial_titulo_pagar = c.sequencial_titulo_pagar AND t.sequencial_nota_entrada IN (SELECT "
            "sequencial_nota_entrada FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe = '%1');"
            "DELETE FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe = '%1'")
            .arg(QLatin1String(kChaveBench)));
}

// One statement, its values as texts (Null for an invalid QVariant); the first value of its answer.
class Libpq {
public:
    // Borrows the connection, which stays open after this object is gone.
    explicit Libpq(PGconn* c)
        : m_c(c) {}
    // The types are left for the server to infer, and values travel as text in both directions. No
    // row, a Null and an empty text all come back as an empty string, so callers that test
    // isEmpty() to learn whether a row exists select a constant or a key.
    QString operator()(const char* sql, std::initializer_list<QVariant> valores = {}) {
        // `textos` owns the bytes that `ponteiros` points into, so it has to live until
        // PQexecParams returns. A Null still takes a place in both, which keeps value n at
        // parameter $n.
        std::vector<QByteArray> textos;
        std::vector<const char*> ponteiros;
        textos.reserve(valores.size());
        for (const QVariant& v : valores) {
            textos.push_back(db::IsNull(v) ? QByteArray() : v.toString().toUtf8());
            ponteiros.push_back(db::IsNull(v) ? nullptr : textos.back().constData());
        }
        PGresult* r =
            PQexecParams(m_c, sql, int(ponteiros.size()), nullptr, ponteiros.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is copied before PQclear frees it. The
            // statement's text is added because, with some twenty different statements in this
            // save, the server's message alone may not tell which one failed.
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(erro + " in: " + sql);
        }
        const QString v =
            PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }

private:
    PGconn* m_c;
};

// The peer's save: the same rows, one statement per row, in one transaction.
void GravaLinhaALinha(xml_import::ImportadorXml& imp) {
    // The same connection the system's own queries run on, so both saves work over the same
    // session and settings.
    Libpq sql(db::Connection::Default()->Handle());
    // An invalid QVariant is what Libpq turns into a Null; passing AsString() of a Null field
    // would send a text in its place.
    auto texto = [](const db::Field& f) {
        return f.IsNull() ? QVariant() : QVariant(f.AsString());
    };
    sql("BEGIN");
    // The number is drawn before the insert because the items, the payables, their costs and the
    // stored XML all refer to it.
    const QString nota = sql("SELECT nextval('xelpa_mat.sq_nota_entrada')");
    // The literal 7 and 1 are the seeded supplier, category and company. The key is kChaveBench,
    // so that ApagaNota can find this invoice as it finds the importer's.
    sql("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_fornecedor, codigo_empresa, "
        "nota_entrada, "
        "serie, especie, data_emissao, data_entrada, valor_total, total_produtos, situacao, "
        "sequencial_categoria_entrada, chave_acesso_nfe, importada, origem) VALUES ($1, 7, 1, $2, $3, 'NFe', "
        "current_date, current_date, $4, $5, 'A', 7, $6, 1, 'M')",
        {nota, imp.Cabecalho().numeroNota, imp.Cabecalho().serie, imp.Cabecalho().valorTotal.ToString(),
         imp.Cabecalho().totalProdutos.ToString(), QLatin1String(kChaveBench)});
    db::MemDataSet& d = imp.RxMemoryData;
    for (d.First(); !d.Eof(); d.Next()) {
        // Reads from whichever row the cursor is on, so it is defined and used inside the loop.
        // `texto` copies the value out, and nothing read here outlives d.Next().
        auto f = [&d](const char* nome) -> const db::Field& {
            return d.FieldByName(QLatin1String(nome));
        };
        const QVariant material = texto(f("ProdutoPara")), de = texto(f("ProdutoDe"));
        if (sql("SELECT sequencial_material_fornecedor FROM xelpa_mat.material_fornecedor WHERE "
                "codigo_fornecedor = 7 "
                "AND codigo_material_fornecedor = $1",
                {de})
                .isEmpty())
            sql("INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, "
                "codigo_fornecedor, "
                "codigo_material, codigo_material_fornecedor) VALUES "
                "(nextval('xelpa_mat.sq_material_fornecedor'), 7, $1, "
                "$2)",
                {material, de});
        const QVariant unidade = texto(f("UnidadeMedida")), fator = texto(f("FatorConversao"));
        // Looks up first, then writes. The update skips a row marked as the material's default
        // unit, so the factor of the default conversion is not overwritten by what an invoice
        // says; a Null mark counts as not default.
        if (sql("SELECT 1 FROM xelpa_mat.conversao_unidade WHERE codigo_material = $1 AND "
                "unidade_medida_conversao = $2",
                {material, unidade})
                .isEmpty())
            sql("INSERT INTO xelpa_mat.conversao_unidade VALUES ($1, $2, $3, 0)", {material, unidade, fator});
        else
            sql("UPDATE xelpa_mat.conversao_unidade SET fator_conversao = $3 WHERE codigo_material = $1 AND "
                "unidade_medida_conversao = $2 AND coalesce(unidade_default, 0) <> 1",
                {material, unidade, fator});
        // One row per kind of remembered code: its table, its two columns, its sequence and the
        // pair of values. ICMS and IPI codes pass through the same normalizing functions as the
        // importer's, since the tables hold them in that form (the seeds have '000' and '050');
        // CFOP and PIS/COFINS codes are used as the document gives them.
        const struct {
            const char *tabela, *de, *para, *sequencia;
            QVariant vDe, vPara;
        } mapas[] = {
            {"depara_natureza_operacao", "codigo_natureza_operacao_de", "codigo_natureza_operacao_para",
             "sq_depara_natureza_operacao", texto(f("CfopDe")), texto(f("CfopPara"))},
            {"depara_situacao_tributaria", "codigo_st_de", "codigo_st_para", "sq_depara_situacao_tributaria",
             xml_import::SituacaoIcmsDepara(f("IcmsDe").AsString()), texto(f("IcmsPara"))},
            {"depara_situacao_tributaria_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para",
             "sq_depara_st_ipi", xml_import::SituacaoIpiDepara(f("IpiDe").AsString()), texto(f("IpiPara"))},
            {"depara_st_pis_cofins", "codigo_st_pis_cofins_de", "codigo_st_pis_cofins_para",
             "sq_depara_st_pis_cofins", texto(f("CofinsDe")), texto(f("CofinsPara"))},
        };
        for (const auto& m : mapas) {
            // Table and column names cannot be bound as parameters, so they are formatted into the
            // text, and they come just from the fixed list above. The codes themselves stay bound.
            const QByteArray busca =
                QStringLiteral("SELECT 1 FROM xelpa_mat.%1 WHERE sequencial_categoria_entrada = 7 AND "
                               "%2 = $1")
                    .arg(QLatin1String(m.tabela), QLatin1String(m.de))
                    .toUtf8();
            const QByteArray escrita =
                sql(busca.constData(), {m.vDe}).isEmpty()
                    ? QStringLiteral("INSERT INTO xelpa_mat.%1 VALUES (nextval('xelpa_mat.%4'), 7, $1, $2)")
                          .arg(QLatin1String(m.tabela), QLatin1String(m.de), QLatin1String(m.para),
                               QLatin1String(m.sequencia))
                          .toUtf8()
                    : QStringLiteral("UPDATE xelpa_mat.%1 SET %3 = $2 WHERE sequencial_categoria_entrada = 7 "
                                     "AND %2 = $1")
                          .arg(QLatin1String(m.tabela), QLatin1String(m.de), QLatin1String(m.para))
                          .toUtf8();
            sql(escrita.constData(), {m.vDe, m.vPara});
        }
        // The answers of these five lookups are discarded. They are here for their cost, standing
        // for the checks a save by rows would make before each insert.
        sql("SELECT 1 FROM xelpa_mat.estoque WHERE codigo_almoxarifado = $1 AND codigo_material = $2",
            {texto(f("CodigoAlmoxarifado")), material});
        sql("SELECT 1 FROM xelpa_mat.unidade_medida WHERE codigo_unidade_medida = upper($1)",
            {texto(f("UnidadeMaterial"))});
        sql("SELECT codigo_tipo_tributacao FROM xelpa_fis.situacao_tributaria_ipi WHERE codigo_situacao_ipi "
            "= $1",
            {texto(f("IpiPara"))});
        sql("SELECT codigo_tipo_tributacao, substituicao_tributaria FROM xelpa_fis.situacao_tributaria WHERE "
            "codigo_situacao_tributaria = $1",
            {texto(f("IcmsPara"))});
        sql("SELECT codigo_tipo_tributacao, tributado_aliquota_zero FROM "
            "xelpa_fis.situacao_tributaria_pis_cofins "
            "WHERE codigo_situacao_pis_cofins = $1",
            {texto(f("CofinsPara"))});
        // Several parameters serve more than one column: $8, the item's value, is both goods value
        // and total, and $14 is the situation of PIS and of COFINS. The unit value is derived:
        // 11.99 over a converted quantity of 1.125 gives about 10.658, and nullif turns a zero
        // quantity into a Null instead of a division error. The min() subqueries yield exactly one
        // value, Null when no row matches, so the SELECT always gives one row to insert.
        sql("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
            "codigo_material, "
            "codigo_almoxarifado, codigo_unidade_medida, unidade_entrada, quantidade, quantidade_und, "
            "quantidade_conversao, "
            "valor_unitario, valor_unitario_item, valor_mercadoria, valor_total, valor_desconto_item, "
            "despesas_acessorias, "
            "valor_frete, aplicacao_direta, codigo_natureza_operacao, codigo_situacao_tributaria, "
            "situacao_tributaria_ipi, "
            "situacao_tributaria_pis, situacao_tributaria_cofins, ipi, valor_ipi, credita_ipi, "
            "aliquota_ipi_nfe, "
            "base_calculo_ipi, valor_ipi_nfe, icms, aliquota_icms_nfe, valor_icms_nfe, credita_icms, "
            "credita_icms_st, "
            "reducao_icms, base_calculo_icms, base_calculo_icms_st, aliquota_icms_st, valor_icms_st, "
            "credita_pis, "
            "credita_cofins, aliquota_pis, aliquota_cofins, valor_pis_nfe, valor_cofins_nfe, "
            "base_calculo_pis, "
            "base_calculo_cofins, codigo_tipo_credito, codigo_base_credito, destaca_ipi_base_calculo_icms) "
            "SELECT nextval('xelpa_mat.sq_item_entrada'), $1, $2, $3, $4, $5, $6, $6, $7, $8 / "
            "nullif($6::numeric, 0), "
            "$9, $8, $8, 0, 0, 0, $10, $11, $12, $13, $14, $14, $15, $16, 1, $15, 0, $16, $17, $17, $18, 1, "
            "0, $19, $20, "
            "0, 0, 0, 1, 1, $21, $22, $23, $24, $25, $26, (SELECT min(codigo_tipo_credito) FROM "
            "xelpa_fis.tipo_credito_cfop "
            "WHERE codigo_natureza_operacao = $11), (SELECT min(codigo_base_credito) FROM "
            "xelpa_fis.base_credito_cfop WHERE "
            "codigo_natureza_operacao = $11), (SELECT destaca_ipi_base_calculo_icms FROM "
            "xelpa_mat.v_material WHERE "
            "codigo_material = $2)",
            {nota,
             material,
             texto(f("CodigoAlmoxarifado")),
             texto(f("UnidadeMaterial")),
             texto(f("UnidadeEstoque")),
             texto(f("QuantidadeConvertida")),
             texto(f("ProdutoQtde")),
             texto(f("ProdutoValor")),
             texto(f("ProdutoUnitario")),
             texto(f("AplicacaoDireta")),
             texto(f("CfopPara")),
             texto(f("IcmsPara")),
             texto(f("IpiPara")),
             texto(f("CofinsPara")),
             texto(f("AliquotaIPI")),
             texto(f("ValorIPI")),
             texto(f("AliquotaIcms")),
             texto(f("ValorIcms")),
             texto(f("ReducaoIcms")),
             texto(f("BaseCalculoIcms")),
             texto(f("AliquotaPis")),
             texto(f("AliquotaCofins")),
             texto(f("ValorPIS")),
             texto(f("ValorCofins")),
             texto(f("BaseCalculoPIS")),
             texto(f("BaseCalculoCofins"))});
    }
    db::MemDataSet& t = imp.RxMTitulos;
    int p = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        // Drawn apart from the insert because the cost function below needs the number too. With
        // the number and the insert that makes 3 statements per payable, 9 for the document's
        // three.
        const QString titulo = sql("SELECT nextval('xelpa_fin.sq_titulo_pagar')");
        // The payable's number is the invoice's with a counter from 1, so invoice 29248 gives
        // 29248-1, 29248-2 and 29248-3. The due date is passed as a plain date, without the time
        // the field carries.
        sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_fornecedor, data_emissao, "
            "data_vencimento_original, data_vencimento, valor, numero_titulo, origem, codigo_empresa, "
            "codigo_indice, "
            "numero_titulo_banco, sequencial_nota_entrada, codigo_empresa_local) VALUES ($1, 7, "
            "current_date, $2, $2, $3, $4, "
            "'M', 1, 1, '.', $5, 1)",
            {titulo, t.FieldByName(QStringLiteral("DataVencimento")).AsDateTime().date(),
             t.FieldByName(QStringLiteral("Valor")).AsString(),
             imp.Cabecalho().numeroNota + QStringLiteral("-%1").arg(++p), nota});
        // Runs after the insert and inside the same transaction, so the function sees the payable
        // it is to give a cost to, as well as the items already written.
        sql("SELECT xelpa_mat_pkg_nota_entrada_custo.gera_custo_titulo_pagar($1, $2)", {nota, titulo});
    }
    sql("COMMIT");
    sql("UPDATE xelpa_mat.nota_entrada SET arquivo_xml = $1 WHERE sequencial_nota_entrada = $2",
        {QString::fromUtf8(imp.XMLDocument1), nota});
}

struct DocumentoBench {
    int itens;
    QByteArray xml;
};

const DocumentoBench& DocumentoDaImportacao(int itens) {
    // All three documents are built on the first call, whichever size is asked for, and the caller
    // asks before its timed loop. The 990-item one shares its bytes with documento() through
    // QByteArray's implicit sharing. A size other than 10 or 99 gets the 990-item document.
    static const DocumentoBench dez{10, DocumentoDeItens(10)};
    static const DocumentoBench noventaENove{99, DocumentoDeItens(99)};
    static const DocumentoBench todos{990, documento()};
    return itens == 10 ? dez : itens == 99 ? noventaENove : todos;
}

// Binds, loads, maps and saves the document of `itens` items (the saved invoice deleted again,
// untimed): the importer's save, or (`linhaALinha`) the peer's.
void Importacao(benchmark::State& state, bool linhaALinha) {
    const DocumentoBench& doc = DocumentoDaImportacao(int(state.range(0)));
    for (auto _ : state) {
        // The flag chooses both halves of the peer: the mapping reads item by item and the save
        // writes row by row, so the ratio printed covers the two together. A new importer is made
        // for each iteration, and its making counts in the time of both ways.
        ImportacaoBench b(linhaALinha);
        xml_import::ImportadorXml& imp = *b.imp;
        imp.ExecutaWS(doc.xml, imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
        imp.DataEntrada = QDate::currentDate();
        imp.HabilitaDesabilitaImpostoEntradaAutomatico();
        imp.SaidaCategoria(kCategoria);
        if (linhaALinha) {
            GravaLinhaALinha(imp);
        } else {
            xml_import::GravacaoImportacaoXml gravacao(imp);
            xml_import::TelaGravacao tela;
            // Today's date for issue and entry, as the peer's insert does with current_date, so
            // both ways write the same dates.
            tela.dataEntrada = tela.dataEmissao = QDate::currentDate();
            tela.categoria = kCategoria;
            gravacao.B_GravaClick(tela);
        }
        // Checking the count and deleting the invoice are left out of the figure. The deletion has
        // to come before the next iteration, which imports the same access key again.
        state.PauseTiming();
        if (imp.RxMemoryData.RecordCount() != doc.itens)
            state.SkipWithError("the items were not all mapped");
        ApagaNota();
        state.ResumeTiming();
    }
    // Shows the number of items beside the times in the library's own output.
    state.counters["itens"] = doc.itens;
}
void Importacao_Gravacao(benchmark::State& state) {
    Importacao(state, false);
}
void Importacao_LinhaALinha(benchmark::State& state) {
    Importacao(state, true);
}

class RatioReporter : public bench::RatioReporterBase {
public:
    // The two parses and the header load work in memory, so CPU time describes them and is less
    // disturbed by other load on the machine. The database benchmarks are kept apart in m_real.
    RatioReporter() { m_cpuTime = true; }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of CPU time (importer / bare pugixml parse; aim at most 1.5), %u cores\n",
                    std::thread::hardware_concurrency());
        ratio("parse and checks of a 990-item NF-e", "Parse_DocumentoXml", "Parse_Pugixml");
        ratio("binding and header load of a 990-item NF-e", "Header_Load", "Parse_Pugixml");
        // Without a test cluster, or with a filter that leaves the database benchmarks out, there
        // are no real times to compare and the report ends with the ratios above.
        if (m_real.empty())
            return;
        std::printf(
            "\nItem mapping of a 990-item NF-e, real time (ms) and ratio (item by item / at once; aim 10)\n");
        for (const char* arg : {"0", "1"}) {
            // The keys are the names the library builds: the registered name, the argument and the
            // "/real_time" that UseRealTime adds. Renaming a benchmark in main or dropping
            // UseRealTime there would make these lookups miss and the line vanish without a
            // message.
            const auto um = m_real.find(std::string("Mapeamento_DeUmaVez/") + arg + "/real_time");
            const auto outro = m_real.find(std::string("Mapeamento_ItemAItem/") + arg + "/real_time");
            if (um == m_real.end() || outro == m_real.end())
                continue;
            // Times at once and item by item, then the ratio: 50 ms against 600 ms would print
            // 12.0, which meets the aim of 10.
            std::printf("  %-40s %8.1f %8.1f %6.1f\n",
                        *arg == '0' ? "remembered mappings" : "automatic entry taxes", um->second,
                        outro->second, outro->second / um->second);
        }
        importacoes();
        std::printf("Load average at the end: %s\n", bench::LoadAverage().c_str());
    }
    // The mapping waits on the server: its figures are real time.
    void ReportRuns(const std::vector<Run>& runs) override {
        // Just the median of the repetitions is kept, so one slow run does not move the ratio.
        // rfind with position 0 tests whether the name begins with the text. The runs are then
        // passed on, as the base class needs them for its printing and its CPU ratios.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
                (r.run_name.str().rfind("Mapeamento", 0) == 0 ||
                 r.run_name.str().rfind("Importacao", 0) == 0))
                m_real[r.run_name.str()] = r.GetAdjustedRealTime();
        RatioReporterBase::ReportRuns(runs);
    }

private:
    void importacoes() const;
    std::map<std::string, double> m_real;
};

void RatioReporter::importacoes() const {
    std::printf(
        "\nWhole import, real time (ms): the save / one statement per row, ratio, and per item (ms)\n");
    // A size without both of its figures is skipped, so a filtered run still prints the others.
    // The last two columns divide by the number of items: 198 ms for 990 items is 0.200 ms per
    // item. Comparing them between sizes shows how far the fixed cost of an import spreads out.
    for (const char* itens : {"10", "99", "990"}) {
        const auto um = m_real.find(std::string("Importacao_Gravacao/") + itens + "/real_time");
        const auto outro = m_real.find(std::string("Importacao_LinhaALinha/") + itens + "/real_time");
        if (um == m_real.end() || outro == m_real.end())
            continue;
        const double n = std::atof(itens);
        std::printf("  %4s items %10.1f %10.1f %6.1f   %7.3f %7.3f\n", itens, um->second, outro->second,
                    outro->second / um->second, um->second / n, outro->second / n);
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_xml_import");
    // Decides the rest of the program: without a cluster just the three benchmarks registered by
    // the BENCHMARK macros run, and no database is touched or dropped.
    const bool banco = bench::ClusterGiven(testsupport::TestConnInfo());
    if (banco) {
        SemeiaMapeamento();
        testsupport::SharedConnection(); // the connection "Data_Base" that the system's queries run on
        ConfereMapeamentos();
        // Registered here and not by the macro, because they can run just when the database is
        // there and seeded. Registration only records them; they execute in RunWithMedians, after
        // all the seeding. The names are the ones RatioReporter looks up.
        for (auto [nome, f] : {std::pair{"Mapeamento_DeUmaVez", &Mapeamento_DeUmaVez},
                               std::pair{"Mapeamento_ItemAItem", &Mapeamento_ItemAItem}})
            benchmark::RegisterBenchmark(nome, f)
                ->Arg(0)
                ->Arg(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        SemeiaImportacao();
        for (auto [nome, f] : {std::pair{"Importacao_Gravacao", &Importacao_Gravacao},
                               std::pair{"Importacao_LinhaALinha", &Importacao_LinhaALinha}})
            benchmark::RegisterBenchmark(nome, f)
                ->Arg(10)
                ->Arg(99)
                ->Arg(990)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    RatioReporter reporter;
    bench::RunWithMedians(argc, argv, reporter);
    // After the last benchmark and the report, as every database benchmark runs over this one test
    // database.
    if (banco)
        testsupport::DropTestDatabase();
    return 0;
}
