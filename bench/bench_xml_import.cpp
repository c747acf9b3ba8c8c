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
#include "support/DbFixture.h"
#include "support/TestDatabase.h"
#include "xml_import/FonteMapeamento.h"
#include "xml_import/GradeItensXml.h"
#include "xml_import/ImportadorXml.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <thread>

namespace {

// A 990-item NF-e with three instalments and the 2026 IBS/CBS groups on every item.
const QByteArray& documento() {
    static const QByteArray xml = [] {
        QByteArray x =
            R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292481295366801"><ide><cUF>42</cUF><mod>55</mod><serie>3</serie><nNF>29248</nNF><dhEmi>2026-07-03T08:52:04-03:00</dhEmi></ide><emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>)";
        for (int i = 1; i <= 990; ++i)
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
        x +=
            R"(<total><ICMSTot><vBC>0.00</vBC><vProd>256640.02</vProd><vFrete>0.00</vFrete><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vST>0.00</vST><vOutro>0.00</vOutro><vNF>256640.02</vNF></ICMSTot><IBSCBSTot><vBCIBSCBS>256640.02</vBCIBSCBS></IBSCBSTot></total><transp><modFrete>0</modFrete><vol><esp>CAIXAS</esp><pesoL>990.000</pesoL><pesoB>1100.000</pesoB></vol></transp><cobr><fat><nFat>1</nFat><vOrig>256640.02</vOrig></fat><dup><nDup>001</nDup><dVenc>2026-08-03</dVenc><vDup>100000.00</vDup></dup><dup><nDup>002</nDup><dVenc>2026-09-03</dVenc><vDup>100000.00</vDup></dup><dup><nDup>003</nDup><dVenc>2026-10-03</dVenc><vDup>56640.02</vDup></dup></cobr></infNFe></NFe></nfeProc>)";
        return x;
    }();
    return xml;
}

// The database's answers, held in memory.
class FonteMemoria : public xml_import::FonteImportacao {
public:
    FonteMemoria() {
        m_titulos.AddField(QStringLiteral("VALOR_ABERTO"), db::FieldType::BCD);
        m_titulos.Open();
    }
    std::optional<xml_import::ParteXml> Parte(double, const QString&) override {
        xml_import::ParteXml p;
        p.codigoFornecedor = 7;
        p.nome = QStringLiteral("Frigorifico");
        p.uf = QStringLiteral("SC");
        p.idEntidade = 10;
        p.naturezaEstabelecimento = 2;
        return p;
    }
    // The category exit's reads: the database's (null) or another way of reading it.
    xml_import::FonteMapeamento* mapeamento = nullptr;
    xml_import::FonteMapeamento* Mapeamento() override { return mapeamento; }
    QString UfEmpresa(double) override { return QStringLiteral("PR"); }
    db::DataSet& Adiantamentos(const QString&, double) override { return m_titulos; }
    void LimpaAdiantamentosTomados() override {}
    void TomaAdiantamento(double) override {}
    void ReabreAdiantamentos() override {}
    std::optional<xml_import::RegrasFrete> Frete(double, double) override { return std::nullopt; }
    std::optional<xml_import::NotaReferenciada> NotaDaChave(const QString&, double) override {
        return std::nullopt;
    }
    std::optional<QString> RazaoSocialFornecedor(double) override { return std::nullopt; }

private:
    db::MemDataSet m_titulos;
};

void Parse_Pugixml(benchmark::State& state) {
    const QByteArray& xml = documento();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(xml.constData(), size_t(xml.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(Parse_Pugixml)->Unit(benchmark::kMillisecond);

void Parse_DocumentoXml(benchmark::State& state) {
    const QByteArray& xml = documento();
    for (auto _ : state) {
        xml_import::DocumentoXml doc(xml, xml_import::TipoXml::NFe);
        benchmark::DoNotOptimize(doc.Info());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(Parse_DocumentoXml)->Unit(benchmark::kMillisecond);

void Header_Load(benchmark::State& state) {
    const QByteArray& xml = documento();
    FonteMemoria fonte;
    xml_import::ImportadorXml imp(fonte);
    imp.multiCte = true;
    imp.nEspecie = QStringLiteral("NFE");
    for (auto _ : state) {
        imp.ExecutaWS(xml, imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
        benchmark::DoNotOptimize(imp.RxMTitulos.RecordCount());
    }
}
BENCHMARK(Header_Load)->Unit(benchmark::kMillisecond);

// --- The item mapping over the test database

constexpr double kCategoria = 7;

// The 990 materials the supplier's codes are remembered as (each of its own fiscal classification),
// the category's mappings of the document's codes, the general entry tax rules, the codes' tables.
void SemeiaMapeamento() {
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
    xml_import::RespostaDepara Depara(const xml_import::PedidoDepara& p) override {
        xml_import::RespostaDepara r;
        auto um = [&](auto membro, const auto& codigo, auto resposta) {
            xml_import::PedidoDepara so;
            so.cnpjEmitente = p.cnpjEmitente;
            so.categoria = p.categoria;
            so.codigoEmpresa = p.codigoEmpresa;
            (so.*membro).insert(codigo);
            const xml_import::RespostaDepara lida = FonteMapeamentoSql::Depara(so);
            (r.*resposta).insert((lida.*resposta).begin(), (lida.*resposta).end());
        };
        // The mapping asks once for all: a reader item by item asks for each item's codes (every item
        // here has a product code of its own and the same tax codes).
        for (const QString& produto : p.produtos) {
            um(&xml_import::PedidoDepara::produtos, produto, &xml_import::RespostaDepara::produtos);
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
        for (const auto& k : chaves)
            r.merge(FonteMapeamentoSql::UltimosLancamentos({k}));
        return r;
    }
    invoice_items::RegrasPorClassificacao RegrasICMS(const invoice_items::ChavesRegraEntrada& c,
                                                     const std::set<qint64>& classes) override {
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
    void PreparaGrade(xml_import::GradeItensXml&, const std::vector<xml_import::LinhaGradeXml>&) override {}

private:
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
    imp.ExecutaWS(documento(), imp.nEspecie);
    imp.CarregaDadosNotaFiscal();
    imp.DataEntrada = automatico ? QDate(2026, 7, 10) : QDate();
    imp.HabilitaDesabilitaImpostoEntradaAutomatico();
}

// What a mapping gave, row by row, to tell that both ways map alike.
QString Resultado(xml_import::ImportadorXml& imp) {
    QStringList r;
    db::DataSet& d = imp.RxMemoryData;
    for (d.First(); !d.Eof(); d.Next()) {
        QStringList l;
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
    FonteMemoria fonte;
    FonteItemAItem porItem;
    std::unique_ptr<xml_import::ImportadorXml> imp;
    explicit ImportacaoBench(bool itemAItem) {
        if (itemAItem)
            fonte.mapeamento = &porItem;
        imp = std::make_unique<xml_import::ImportadorXml>(fonte);
        imp->multiCte = true;
        imp->nEspecie = QStringLiteral("NFE");
        imp->CodigoEmpresa = 1;
        imp->UfEmpresa = QStringLiteral("PR");
    }
};

void Mapeamento(benchmark::State& state, bool itemAItem) {
    const bool automatico = state.range(0) == 1;
    ImportacaoBench b(itemAItem);
    for (auto _ : state) {
        state.PauseTiming();
        Mapeia(*b.imp, automatico);
        state.ResumeTiming();
        b.imp->SaidaCategoria(kCategoria);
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
    for (const bool automatico : {false, true}) {
        QString r[2];
        for (const bool itemAItem : {false, true}) {
            ImportacaoBench b(itemAItem);
            Mapeia(*b.imp, automatico);
            b.imp->SaidaCategoria(kCategoria);
            r[itemAItem] = Resultado(*b.imp);
        }
        if (r[0] != r[1] || r[0].count(QStringLiteral("100")) < 990) {
            std::fprintf(stderr, "the two mappings differ (%s)\n",
                         automatico ? "automatic taxes" : "mappings");
            std::exit(1);
        }
    }
}

class RatioReporter : public bench::RatioReporterBase {
public:
    RatioReporter() { m_cpuTime = true; }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of CPU time (importer / bare pugixml parse; aim at most 1.5), %u cores\n",
                    std::thread::hardware_concurrency());
        ratio("parse and checks of a 990-item NF-e", "Parse_DocumentoXml", "Parse_Pugixml");
        ratio("binding and header load of a 990-item NF-e", "Header_Load", "Parse_Pugixml");
        if (m_real.empty())
            return;
        std::printf(
            "\nItem mapping of a 990-item NF-e, real time (ms) and ratio (item by item / at once; aim 10)\n");
        for (const char* arg : {"0", "1"}) {
            const auto um = m_real.find(std::string("Mapeamento_DeUmaVez/") + arg + "/real_time");
            const auto outro = m_real.find(std::string("Mapeamento_ItemAItem/") + arg + "/real_time");
            if (um == m_real.end() || outro == m_real.end())
                continue;
            std::printf("  %-40s %8.1f %8.1f %6.1f\n",
                        *arg == '0' ? "remembered mappings" : "automatic entry taxes", um->second,
                        outro->second, outro->second / um->second);
        }
        std::printf("Load average at the end: %s\n", bench::LoadAverage().c_str());
    }
    // The mapping waits on the server: its figures are real time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
                r.run_name.str().rfind("Mapeamento", 0) == 0)
                m_real[r.run_name.str()] = r.GetAdjustedRealTime();
        RatioReporterBase::ReportRuns(runs);
    }

private:
    std::map<std::string, double> m_real;
};

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_xml_import");
    const bool banco = bench::ClusterGiven(testsupport::TestConnInfo());
    if (banco) {
        SemeiaMapeamento();
        testsupport::SharedConnection(); // the connection "Data_Base" that the system's queries run on
        ConfereMapeamentos();
        for (auto [nome, f] : {std::pair{"Mapeamento_DeUmaVez", &Mapeamento_DeUmaVez},
                               std::pair{"Mapeamento_ItemAItem", &Mapeamento_ItemAItem}})
            benchmark::RegisterBenchmark(nome, f)
                ->Arg(0)
                ->Arg(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    RatioReporter reporter;
    bench::RunWithMedians(argc, argv, reporter);
    if (banco)
        testsupport::DropTestDatabase();
    return 0;
}
