// Binding and header load of a 990-item NF-e 4.00 (about 1.5 MB): the importer's reading of the
// bytes (parse and the checks that refuse bad input) beside a bare pugixml parse of the same bytes,
// the peer; and the binding with the header load (header, party, instalments) over answers held in
// memory. The aim: the importer's parse within 1.5 times the bare parse. Needs no database.
#include "BenchStart.h"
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
        return p;
    }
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

class RatioReporter : public bench::RatioReporterBase {
public:
    RatioReporter() { m_cpuTime = true; }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of CPU time (importer / bare pugixml parse; aim at most 1.5), %u cores\n",
                    std::thread::hardware_concurrency());
        ratio("parse and checks of a 990-item NF-e", "Parse_DocumentoXml", "Parse_Pugixml");
        ratio("binding and header load of a 990-item NF-e", "Header_Load", "Parse_Pugixml");
    }
};

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_xml_import");
    RatioReporter reporter;
    bench::RunWithMedians(argc, argv, reporter);
    return 0;
}
