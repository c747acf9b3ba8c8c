// The older importer generations without a database: which layouts each takes, the binding with the
// CT-e's freight taker, the header load of the public NF-e 2.00/3.10 and CT-e 1.04/2.00 samples and of
// small documents (dates, volumes, instalments, the carrier's automatic instalments, the documents a
// CT-e transports), the party not found, the tax-group readers and the automatic entry tax switch.

#include "FonteAnteriorTeste.h"
#include "platform/core/Exception.h"
#include "platform/ui/ScriptedDialogs.h"
#include "xml_import/older/ImportadorAnterior.h"

#include <gtest/gtest.h>

using namespace xml_import;
using namespace xml_import_teste;

namespace {

struct TituloAnterior {
    QString valor;
    QString numero;
    QDate vencimento;
    int aprovado;
    bool operator==(const TituloAnterior&) const = default;
};
void PrintTo(const TituloAnterior& t, std::ostream* os) {
    *os << "[" << t.valor.toStdString() << " " << t.numero.toStdString() << " "
        << t.vencimento.toString(Qt::ISODate).toStdString() << " a" << t.aprovado << "]";
}

std::vector<TituloAnterior> TitulosAnteriores(db::DataSet& ds) {
    std::vector<TituloAnterior> r;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const db::Field& valor = ds.FieldByName(QStringLiteral("Valor"));
        r.push_back(
            {valor.IsNull() ? QString() : valor.AsBCD().Rescale(2, core::RoundingMode::HalfEven).ToString(),
             ds.FieldByName(QStringLiteral("NumeroDuplicata")).AsString(),
             ds.FieldByName(QStringLiteral("DataVencimento")).AsDate(),
             ds.FieldByName(QStringLiteral("Aprovado")).AsInteger()});
    }
    return r;
}

const QString kDataHora = QStringLiteral("<dhEmi>2014-02-02T08:00:00-03:00</dhEmi>");
const QString kEmitente = QStringLiteral("<CNPJ>84613439000180</CNPJ><xNome>Fornecedor</xNome>");

class ImportadorAnteriorTest : public ::testing::Test {
protected:
    ImportadorAnteriorTest() {
        fonte.Parte("84613439000180", 7, "DISTRIBUIDORA DO SUL");
        fonte.Parte("58716523000119", 8, "FIMATEC TEXTIL");
        fonte.Parte("79569018000169", 9, "TRANSPORTES DEMONSTRACAO");
        fonte.Parte("06145774000197", 11, "INVIOSEG");
    }
    std::unique_ptr<ImportadorAnterior> Carrega(Geracao g, const QByteArray& xml, const QString& especie) {
        linhasCarregadas.push_back(std::make_unique<LinhasImportacaoAnterior>(g));
        auto imp = std::make_unique<ImportadorAnterior>(fonte, anterior, *linhasCarregadas.back());
        imp->CodigoEmpresa = core::Chave(1);
        imp->nEspecie = especie;
        imp->ExecutaWS(xml, especie);
        imp->CarregaDadosNotaFiscal();
        return imp;
    }
    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    ui::ScriptedDialogs dialogs;
    // The rows of the importers Carrega made, which outlive them.
    std::vector<std::unique_ptr<LinhasImportacaoAnterior>> linhasCarregadas;
};

} // namespace

// Each generation takes its own layouts and refuses the others with the versions it takes.
TEST_F(ImportadorAnteriorTest, LayoutsDeCadaGeracao) {
    const QByteArray nfe200 = Fixture("35101158716523000119550010000000011003000000-nfeSigned.xml");
    const QByteArray nfe310 = Fixture("11101284613439000180550010000004881093997017-nfeProt.xml");
    const QByteArray nfe400 = Fixture("42220575277525000178550030000292481295366801-procNFe.xml");
    const QByteArray cte104 = Fixture("cte-1.04-0008.xml");
    const QByteArray cte200 = Fixture("cte-2.00-hom-prot-canc.xml");
    const QByteArray cte300 = Fixture("cte-3.00-hom-com-prot.xml");
    // The same documents with the last digit of their key changed: the check digit fails.
    const auto digitoErrado = [](QByteArray xml, const char* prefixo, const QByteArray& chave) {
        const QByteArray errada = chave.left(43) + (chave.endsWith('0') ? "1" : "0");
        return xml.replace(prefixo + chave, prefixo + errada);
    };
    const QByteArray nfe200Errada =
        digitoErrado(nfe200, "NFe", "35101158716523000119550010000000011003000000");
    const QByteArray nfe310Errada =
        digitoErrado(nfe310, "NFe", "11101284613439000180550010000004881093997017");
    const QByteArray cte104Errada =
        digitoErrado(cte104, "CTe", "51121006145774000197570010000000131004100705");
    const QByteArray cte200Errada =
        digitoErrado(cte200, "CTe", "41160379569018000169570010000010031820538334");
    const struct {
        Geracao geracao;
        const QByteArray* xml;
        const char* especie;
        const char* recusa; // nullptr: taken
    } casos[] = {
        {Geracao::Primeira, &nfe200, "NFE", nullptr},
        {Geracao::Primeira, &nfe310, "NFE",
         "Apenas permitida versão 2.00 do layout da NFe! Versão do documento: 3.10"},
        {Geracao::Primeira, &nfe400, "NFE", "Apenas permitida versão 2.00 do layout da NFe!"},
        {Geracao::Primeira, &cte104, "CTE", nullptr},
        {Geracao::Primeira, &cte200, "CTE", nullptr},
        {Geracao::Primeira, &cte300, "CTE", "Apenas permitidas versões 1.04, 2.0 e 2.00 do layout do CTe!"},
        {Geracao::Segunda, &nfe310, "NFE", nullptr},
        {Geracao::Segunda, &nfe200, "NFE",
         "Apenas permitida versão 3.10 do layout da NFe! Versão do documento: 2.00"},
        {Geracao::Segunda, &cte200, "CTE", nullptr},
        {Geracao::Segunda, &cte104, "CTE",
         "Apenas permitidas versões 2.0 e 2.00 do layout do CTe! Versão do documento: 1.04"},
        {Geracao::Segunda, &nfe310, "CTE", "O XML não é um CT-e"}, // the kind named is checked
        // The key by the register's own rule, as the newest importer checks it.
        {Geracao::Primeira, &nfe200Errada, "NFE",
         "A chave de acesso do XML (35101158716523000119550010000000011003000001) não é válida: Chave "
         "de Acesso Inválida!"},
        {Geracao::Primeira, &cte104Errada, "CTE",
         "A chave de acesso do XML (51121006145774000197570010000000131004100700) não é válida"},
        {Geracao::Segunda, &nfe310Errada, "NFE",
         "A chave de acesso do XML (11101284613439000180550010000004881093997010) não é válida"},
        {Geracao::Segunda, &cte200Errada, "CTE",
         "A chave de acesso do XML (41160379569018000169570010000010031820538330) não é válida"},
    };
    for (const auto& c : casos) {
        LinhasImportacaoAnterior linhas(c.geracao);
        ImportadorAnterior imp(fonte, anterior, linhas);
        const QString quem =
            QStringLiteral("geração %1, %2").arg(int(c.geracao)).arg(QLatin1String(c.especie));
        if (!c.recusa) {
            EXPECT_NO_THROW(imp.ExecutaWS(*c.xml, QLatin1String(c.especie))) << quem.toStdString();
            continue;
        }
        try {
            imp.ExecutaWS(*c.xml, QLatin1String(c.especie));
            ADD_FAILURE() << "taken: " << quem.toStdString();
        } catch (const RecusaXml& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.recusa))) << e.Message().toStdString();
            EXPECT_EQ(imp.Documento(), nullptr);
        }
    }
}

// The public NF-e 2.00 in the first generation: dated by dEmi, the totals and the last volume as
// written, the party's entity as the importer's party and its supplier code on the instalment.
TEST_F(ImportadorAnteriorTest, CabecalhoNFe200) {
    auto imp = Carrega(Geracao::Primeira,
                       Fixture("35101158716523000119550010000000011003000000-nfeSigned.xml"), "NFE");
    EXPECT_EQ(imp->TipoDocumentoImportacao, "NFe");
    EXPECT_EQ(imp->Cabecalho().chave, "35101158716523000119550010000000011003000000");
    EXPECT_EQ(imp->Cabecalho().dataEmissao, "02/11/2010");
    EXPECT_EQ(imp->DataEmissaoLida(), QDate(2010, 11, 2));
    EXPECT_EQ(imp->dataEmissao, QDate(2010, 11, 2));
    EXPECT_EQ(imp->Cabecalho().numeroNota, "1");
    EXPECT_EQ(imp->Cabecalho().especie, "55");
    EXPECT_EQ(imp->Cabecalho().valorTotal, D("833.12"));
    EXPECT_EQ(imp->Cabecalho().totalProdutos, D("833.12"));
    EXPECT_EQ(imp->Cabecalho().valorIPINota, D("0.00"));
    EXPECT_EQ(imp->Cabecalho().pesoBruto, D("50.000"));
    EXPECT_EQ(imp->Cabecalho().pesoLiquido, D("46.480"));
    EXPECT_EQ(imp->Cabecalho().espVol, "VOLUMES");
    EXPECT_EQ(imp->CNPJDestinatario, "02536490000170");
    EXPECT_EQ(imp->Parte().idEntidade.valor(), 10); // the entity
    EXPECT_EQ(imp->Parte().codigoFornecedor.valor(), 8);
    EXPECT_EQ(imp->Parte().nome, "FIMATEC TEXTIL");
    EXPECT_TRUE(imp->Confere);
    EXPECT_EQ(TitulosAnteriores(imp->RxMTitulos),
              (std::vector<TituloAnterior>{{"883.12", "0001-1", QDate(2010, 12, 20), 0}}));
    imp->RxMTitulos.First();
    EXPECT_EQ(imp->RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).AsInteger(), 8);
    EXPECT_EQ(imp->RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).AsString(), "FIMATEC TEXTIL");
    EXPECT_EQ(imp->RxMTitulos.FieldByName(QStringLiteral("Sequencial")).AsInteger(), 1);
    EXPECT_TRUE(imp->RxMemoryDocRelacionados.IsEmpty());
}

// The public NF-e 3.10 in the second generation: dated by dhEmi, the supplier code as the party and
// the supplier's classification for the entry tax rules.
TEST_F(ImportadorAnteriorTest, CabecalhoNFe310) {
    auto imp =
        Carrega(Geracao::Segunda, Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"), "NFE");
    EXPECT_EQ(imp->Cabecalho().dataEmissao, "02/02/2014");
    EXPECT_EQ(imp->Cabecalho().numeroNota, "488");
    EXPECT_EQ(imp->Cabecalho().descontos, D("50.00"));
    EXPECT_EQ(imp->Cabecalho().valorTotal, D("540.00"));
    EXPECT_EQ(imp->Parte().codigoFornecedor.valor(), 7);
    EXPECT_EQ(imp->Parte().idEntidade.valor(), 10);
    EXPECT_EQ(imp->Classificacao().naturezaDescricao, "Fabricante");
    EXPECT_EQ(imp->Classificacao().enquadramentoClienteDescricao, "Consumidor");
    EXPECT_EQ(imp->Classificacao().enquadramentoFornecedorDescricao, "Nulo");
    EXPECT_EQ(TitulosAnteriores(imp->RxMTitulos),
              (std::vector<TituloAnterior>{{"540.00", "0000048", QDate(2010, 12, 2), 0}}));
}

// A CT-e's key without its prefix, the service value as the total, no goods values; the public 1.04
// names the recipient as the freight taker.
TEST_F(ImportadorAnteriorTest, CabecalhoCTe104) {
    fonte.Parte("06145774000197", 11, "INVIOSEG");
    auto imp = Carrega(Geracao::Primeira, Fixture("cte-1.04-0008.xml"), "CTE");
    EXPECT_EQ(imp->TipoDocumentoImportacao, "CTe");
    EXPECT_EQ(imp->Cabecalho().chave, "51121006145774000197570010000000131004100705");
    EXPECT_EQ(imp->Cabecalho().especie, "57");
    EXPECT_EQ(imp->Cabecalho().valorTotal, D("50635.27"));
    EXPECT_EQ(imp->Cabecalho().valorServico, D("50635.27"));
    const CabecalhoXml& cabecalho = imp->Cabecalho();
    for (const Decimal* zero : {&cabecalho.descontos, &cabecalho.totalProdutos, &cabecalho.valorIPINota,
                                &cabecalho.valorFrete, &cabecalho.pesoBruto})
        EXPECT_EQ(*zero, D("0"));
    EXPECT_EQ(imp->Cabecalho().placaTransporte, "");
    EXPECT_EQ(imp->CNPJTipoCTe, "Destinatario");
    EXPECT_EQ(imp->CNPJEmitenteCTe, "37442605000142");
    EXPECT_EQ(imp->Cabecalho().dataEmissao, "02/10/2012");
    // No invoice in the document and no automatic rules: no payable, the rows may be added.
    EXPECT_TRUE(imp->RxMTitulos.IsEmpty());
    EXPECT_TRUE(imp->permiteEditarTitulos);
}

// The older generations read a CT-e's items as one row per component of its service value (its name
// and value, quantity 1, the document's CFOP and ICMS group), and as one "FRETE" row of the whole
// value without any; amounts as the document writes them.
TEST_F(ImportadorAnteriorTest, ItensDoCTePorComponente) {
    const QByteArray semComponentes = Fixture("cte-1.04-0008.xml");
    const QByteArray comComponentes =
        QByteArray(semComponentes)
            .replace("<vRec>59243.23</vRec></vPrest>",
                     "<vRec>59243.23</vRec><Comp><xNome>FRETE PESO</xNome><vComp>50000.27</vComp></Comp>"
                     "<Comp><xNome>PEDAGIO</xNome><vComp>635.00</vComp></Comp></vPrest>");
    const struct {
        const QByteArray& xml;
        QStringList linhas; // place|name|quantity|unit price|value|CFOP|ICMS situation|base|ICMS
    } casos[] = {
        {semComponentes, {"0|FRETE|1|50635.27|50635.27|5357|00|50635.27|8608.00"}},
        {comComponentes,
         {"0|FRETE PESO|1|50000.27|50000.27|5357|00|50635.27|8608.00",
          "1|PEDAGIO|1|635.00|635.00|5357|00|50635.27|8608.00"}},
    };
    auto t = [](const std::optional<core::Decimal>& v) {
        return v ? v->ToString() : QStringLiteral("-");
    };
    for (const auto& c : casos) {
        auto imp = Carrega(Geracao::Primeira, c.xml, "CTE");
        QStringList linhas;
        for (const ItemXml& i : imp->ItensLidos())
            linhas << QStringList({QString::number(i.nItem), i.xProd, t(i.qCom), t(i.vUnCom), t(i.vProd),
                                   i.cfop, i.icms.cst, t(i.icms.base), t(i.icms.valor)})
                          .join(u'|');
        EXPECT_EQ(linhas, c.linhas);
    }
}

// The freight taker by its code, in either group name; no code (and "4") is the sender.
TEST_F(ImportadorAnteriorTest, TomadorDoCTe) {
    const struct {
        const char* toma;
        const char* papel;
        const char* cnpj;
    } casos[] = {
        {"<toma3><toma>1</toma></toma3>", "Expedidor", "58716523000119"},
        {"<toma03><toma>2</toma></toma03>", "Recebedor", "06145774000197"},
        {"<toma03><toma>3</toma></toma03>", "Destinatario", "04428897000100"},
        {"<toma03><toma>0</toma></toma03>", "Remetente", "84613439000180"},
        {"", "Remetente", "84613439000180"},
        {"<toma4><toma>4</toma><CNPJ>06145774000197</CNPJ></toma4>", "Remetente", "84613439000180"},
    };
    for (const auto& c : casos) {
        LinhasImportacaoAnterior linhas(Geracao::Primeira);
        ImportadorAnterior imp(fonte, anterior, linhas);
        imp.ExecutaWS(CTeAnterior(QStringLiteral("2.00"), QLatin1String(c.toma)), QStringLiteral("CTE"));
        EXPECT_EQ(imp.CNPJTipoCTe, QLatin1String(c.papel)) << c.toma;
        EXPECT_EQ(imp.CNPJEmitenteCTe, QLatin1String(c.cnpj)) << c.toma;
        EXPECT_EQ(imp.CNPJEmitente, "79569018000169");
    }
    // The second generation determines no taker.
    LinhasImportacaoAnterior linhasSegunda(Geracao::Segunda);
    ImportadorAnterior segunda(fonte, anterior, linhasSegunda);
    segunda.ExecutaWS(CTeAnterior(QStringLiteral("2.00"), QStringLiteral("<toma3><toma>1</toma></toma3>")),
                      QStringLiteral("CTE"));
    EXPECT_EQ(segunda.CNPJTipoCTe, "");
}

// An issuer known only by its CPF: the second generation takes the CPF; the first reads the CNPJ
// only, finds no entity and stops with the message, its header read and its grids empty.
TEST_F(ImportadorAnteriorTest, EmitenteSoComCpf) {
    fonte.Parte("12345678909", 21, "PRODUTOR RURAL");
    const QByteArray xml = NFeAnterior(
        QStringLiteral("3.10"), kDataHora, QStringLiteral("<CPF>12345678909</CPF><xNome>Produtor</xNome>"),
        {}, {}, QStringLiteral("<cobr><dup><nDup>1</nDup><vDup>105.00</vDup></dup></cobr>"));
    auto segunda = Carrega(Geracao::Segunda, xml, "NFE");
    EXPECT_EQ(segunda->CNPJEmitente, "12345678909");
    EXPECT_EQ(segunda->Parte().nome, "PRODUTOR RURAL");

    QByteArray v200 = xml;
    v200.replace("versao=\"3.10\"", "versao=\"2.00\"");
    LinhasImportacaoAnterior linhasPrimeira(Geracao::Primeira);
    ImportadorAnterior primeira(fonte, anterior, linhasPrimeira);
    primeira.ExecutaWS(v200, QStringLiteral("NFE"));
    EXPECT_EQ(primeira.CNPJEmitente, "");
    dialogs.Expect(QStringLiteral("Entidade não cadastrada"), ui::IDOK);
    EXPECT_THROW(primeira.CarregaDadosNotaFiscal(), core::EAbort);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().front().caption, "Importação XML");
    EXPECT_EQ(primeira.Cabecalho().numeroNota, "4321");
    EXPECT_FALSE(primeira.Confere);
    EXPECT_TRUE(primeira.RxMTitulos.IsEmpty());

    // On the batch road the message is raised.
    primeira.contexto.lote = true;
    try {
        primeira.CarregaDadosNotaFiscal();
        ADD_FAILURE() << "loaded";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Entidade não cadastrada");
    }
}

// Dates: dhEmi is rearranged; a 2.00 with only dEmi is dated by it in the first generation; a document
// without a date leaves the issue date to the user. Three volumes: the third's weights and kind.
TEST_F(ImportadorAnteriorTest, DatasEVolumes) {
    const QString volumes = QStringLiteral("<vol><esp>CX</esp><pesoL>1.0</pesoL><pesoB>1.5</pesoB></vol>"
                                           "<vol><esp>PALETE</esp><pesoL>2.0</pesoL><pesoB>2.5</pesoB></vol>"
                                           "<vol><esp>FARDO</esp><pesoL>3.0</pesoL><pesoB>3.5</pesoB></vol>"
                                           "<veicTransp><placa>ABC1234</placa></veicTransp>");
    const struct {
        Geracao geracao;
        const char* versao;
        const char* data;
        const char* esperado;
    } casos[] = {
        {Geracao::Segunda, "3.10", "<dhEmi>2014-02-02T23:30:00-02:00</dhEmi>", "02/02/2014"},
        {Geracao::Primeira, "2.00", "<dEmi>2010-11-02</dEmi>", "02/11/2010"},
        {Geracao::Primeira, "2.00", "", "//"},
    };
    for (const auto& c : casos) {
        auto imp = Carrega(
            c.geracao, NFeAnterior(QLatin1String(c.versao), QLatin1String(c.data), kEmitente, {}, volumes),
            "NFE");
        EXPECT_EQ(imp->Cabecalho().dataEmissao, QLatin1String(c.esperado)) << c.data;
        EXPECT_EQ(imp->DataEmissaoLida().isValid(), QLatin1String(c.esperado) != u"//") << c.data;
        EXPECT_EQ(imp->Cabecalho().espVol, "FARDO");
        EXPECT_EQ(imp->Cabecalho().pesoBruto, D("3.5"));
        EXPECT_EQ(imp->Cabecalho().pesoLiquido, D("3.0"));
        EXPECT_EQ(imp->Cabecalho().placaTransporte, "ABC1234");
    }
}

// NF-e instalments: number, due date and value of each dup; none without cobr. The first generation
// refuses an instalment without value, the second takes it without one.
TEST_F(ImportadorAnteriorTest, DuplicatasDaNFe) {
    const QString cobr =
        QStringLiteral("<cobr><dup><nDup>488-01/02</nDup><dVenc>2014-03-04</dVenc><vDup>55.00</vDup></dup>"
                       "<dup><nDup>2</nDup><dVenc>2014-04-04</dVenc><vDup></vDup></dup></cobr>");
    auto segunda = Carrega(Geracao::Segunda,
                           NFeAnterior(QStringLiteral("3.10"), kDataHora, kEmitente, {}, {}, cobr), "NFE");
    EXPECT_EQ(TitulosAnteriores(segunda->RxMTitulos),
              (std::vector<TituloAnterior>{{"55.00", "488-01/", QDate(2014, 3, 4), 0},
                                           {"", "2", QDate(2014, 4, 4), 0}}));
    auto semCobr =
        Carrega(Geracao::Segunda, NFeAnterior(QStringLiteral("3.10"), kDataHora, kEmitente), "NFE");
    EXPECT_TRUE(semCobr->RxMTitulos.IsEmpty());

    LinhasImportacaoAnterior linhasPrimeira(Geracao::Primeira);
    ImportadorAnterior primeira(fonte, anterior, linhasPrimeira);
    primeira.ExecutaWS(NFeAnterior(QStringLiteral("2.00"), QStringLiteral("<dEmi>2014-02-02</dEmi>"),
                                   kEmitente, {}, {}, cobr),
                       QStringLiteral("NFE"));
    try {
        primeira.CarregaDadosNotaFiscal();
        ADD_FAILURE() << "loaded";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "A duplicata 2 do XML não tem valor (vDup).");
    }
}

// A CT-e's invoice and each element after it make a row with its own original value or none, due on
// the issue date; the rows may be edited.
TEST_F(ImportadorAnteriorTest, FaturaDoCTe) {
    const QString cobr = QStringLiteral(
        "<cobr><fat><nFat>1</nFat><vOrig>150.00</vOrig></fat>"
        "<dup><nDup>1</nDup><vDup>75.00</vDup></dup><dup><nDup>2</nDup><vDup>75.00</vDup></dup></cobr>");
    for (Geracao g : {Geracao::Primeira, Geracao::Segunda}) {
        auto imp = Carrega(g, CTeAnterior(QStringLiteral("2.00"), {}, {}, cobr), "CTE");
        const QDate emissao(2016, 3, 10);
        EXPECT_EQ(TitulosAnteriores(imp->RxMTitulos),
                  (std::vector<TituloAnterior>{
                      {"150.00", "1003", emissao, 0}, {"", "1003", emissao, 0}, {"", "1003", emissao, 0}}))
            << int(g);
        EXPECT_TRUE(imp->permiteEditarTitulos);
        EXPECT_EQ(imp->RxMTitulos.FieldByName(QStringLiteral("Sequencial")).AsInteger(), 3);
    }
}

// The carrier's automatic instalments (a category chosen before the load): with criterion "S" the
// last takes the rest and only the first is approved; with "T" each is its share, none approved. The
// rows cannot be edited then.
TEST_F(ImportadorAnteriorTest, ParcelasAutomaticasDoFrete) {
    const QString cobr = QStringLiteral("<cobr><fat><nFat>1</nFat><vOrig>150.00</vOrig></fat></cobr>");
    QByteArray xml =
        CTeAnterior(QStringLiteral("1.04"), QStringLiteral("<toma03><toma>0</toma></toma03>"), {}, cobr);
    xml.replace("<vTPrest>150.00</vTPrest>", "<vTPrest>100.00</vTPrest>");
    const QDate emissao(2016, 3, 10);
    const struct {
        const char* criterio;
        std::vector<TituloAnterior> titulos;
    } casos[] = {
        {"S",
         {{"33.33", "1003", emissao.addDays(30), 1},
          {"33.33", "1003", emissao.addDays(60), 0},
          {"33.34", "1003", emissao.addDays(90), 0}}},
        {"T",
         {{"33.33", "1003", emissao.addDays(30), 0},
          {"33.33", "1003", emissao.addDays(60), 0},
          {"33.33", "1003", emissao.addDays(90), 0}}},
    };
    for (const auto& c : casos) {
        RegrasFrete r;
        r.geraTituloFreteAuto = true;
        r.criterio = QLatin1String(c.criterio);
        r.ultimaParcela = 3;
        r.regras = {{1, D("33.33"), 30}, {2, D("33.33"), 60}, {3, D("33.33"), 90}};
        fonte.frete = r;
        LinhasImportacaoAnterior linhas(Geracao::Primeira);
        ImportadorAnterior imp(fonte, anterior, linhas);
        imp.SetSeqCategoriaEntrada(core::Chave(5));
        imp.ExecutaWS(xml, QStringLiteral("CTE"));
        imp.CarregaDadosNotaFiscal();
        EXPECT_EQ(TitulosAnteriores(imp.RxMTitulos), c.titulos) << c.criterio;
        EXPECT_FALSE(imp.permiteEditarTitulos);
    }
}

// The documents a CT-e transports: the first generation's under the sender (paper ones under the
// normal CT-e when the sender lists none), the second's under infDoc; the paper kind by its model, an
// NF-e of the company's own found by its key.
TEST_F(ImportadorAnteriorTest, DocumentosTransportados) {
    const QString chavePropria = QStringLiteral("41160304428897000100550010000001201354745483");
    const QString chaveAlheia = QStringLiteral("41150806161494000172550010000001201354745483");
    anterior.notas[chavePropria] = {QStringLiteral("05/03/2016"), QStringLiteral("1"), QVariant(120)};
    auto papel = [](const char* mod, const char* nDoc) {
        return QStringLiteral("<infNF><mod>%1</mod><serie>3</serie><nDoc>%2</nDoc><dEmi>2016-03-01</"
                              "dEmi><vNF>10.50</vNF></infNF>")
            .arg(QLatin1String(mod), QLatin1String(nDoc));
    };
    const QString papeis = papel("04", "11") + papel("1", "12") + papel("55", "13");
    const QString eletronicos =
        QStringLiteral("<infNFe><chave>%1</chave></infNFe><infNFe><chave>%2</chave></infNFe>")
            .arg(chavePropria, chaveAlheia);
    const QStringList esperado = {
        "04|11|01/03/2016|NFP|3||10.50", "1|12|01/03/2016|NF|3||10.50", "55|13|01/03/2016||3||10.50",
        "NFe|120|05/03/2016|NFe|1|" + chavePropria + "|", "NFe|||NFe||" + chaveAlheia + "|"};
    auto linhas = [](db::DataSet& r) {
        QStringList l;
        for (r.First(); !r.Eof(); r.Next()) {
            QStringList campos;
            for (const char* c : {"Mod", "Nota", "DataEmissao", "especie", "serie", "chaveacesso", "Valor"})
                campos << r.FieldByName(QLatin1String(c)).AsString();
            l << campos.join(u'|');
        }
        return l;
    };
    const struct {
        Geracao geracao;
        QString rem, norm;
    } casos[] = {
        {Geracao::Primeira, papeis + eletronicos, {}},
        {Geracao::Primeira, eletronicos, papeis},
        {Geracao::Segunda,
         {},
         QStringLiteral("<infDoc>") + papeis + eletronicos + QStringLiteral("</infDoc>")},
    };
    for (const auto& c : casos) {
        auto imp = Carrega(c.geracao, CTeAnterior(QStringLiteral("2.00"), {}, c.rem, c.norm), "CTE");
        EXPECT_EQ(linhas(imp->RxMemoryDocRelacionados), esperado) << int(c.geracao);
    }
    // The second generation looks nothing up under the sender.
    auto segunda =
        Carrega(Geracao::Segunda, CTeAnterior(QStringLiteral("2.00"), {}, papeis + eletronicos), "CTE");
    EXPECT_TRUE(segunda->RxMemoryDocRelacionados.IsEmpty());
}

// The tax-group readers, group by group: what each gives (rate, base, value, ST rate, base, value).
TEST_F(ImportadorAnteriorTest, LeitoresDeImpostos) {
    pugi::xml_document doc;
    auto grupo = [&doc](const QString& xml) {
        doc.load_string((QStringLiteral("<r xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + xml +
                         QStringLiteral("</r>"))
                            .toUtf8()
                            .constData());
        return doc.document_element();
    };
    const QString st = QStringLiteral("<pICMSST>18</pICMSST><vBCST>120</vBCST><vICMSST>4.60</vICMSST>");
    const QString proprio = QStringLiteral("<vBC>100</vBC><pICMS>12</pICMS><vICMS>12.00</vICMS>");
    const struct {
        Geracao geracao;
        QString icms;
        const char* esperado; // cst|aliq|base|valor|aliqST|baseST|valorST
    } casos[] = {
        {Geracao::Primeira, "<ICMS00><orig>0</orig><CST>00</CST>" + proprio + "</ICMS00>",
         "000|12|100|12.00|||"},
        {Geracao::Primeira, "<ICMS10><orig>1</orig><CST>10</CST>" + proprio + st + "</ICMS10>",
         "110|12|100|12.00|18|120|4.60"},
        {Geracao::Primeira, "<ICMS30><orig>0</orig><CST>30</CST>" + st + "</ICMS30>", "030||||18|120|4.60"},
        {Geracao::Primeira,
         "<ICMS40><orig>0</orig><CST>40</CST><vICMS>3.00</vICMS><vICMSDeson>4.00</vICMSDeson></ICMS40>",
         "040|||3.00|||"},
        {Geracao::Segunda,
         "<ICMS40><orig>0</orig><CST>40</CST><vICMS>3.00</vICMS><vICMSDeson>4.00</vICMSDeson></ICMS40>",
         "040|||4.00|||"},
        {Geracao::Segunda,
         "<ICMS51><orig>0</orig><CST>51</CST><vBC>100</vBC><pICMS>12</pICMS><vICMSOp>12</vICMSOp><pDif>50</"
         "pDif><vICMSDif>6</vICMSDif><vICMS>6.00</vICMS></ICMS51>",
         "051|12|100|6.00|||"},
        {Geracao::Primeira, "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>1</vBCSTRet></ICMS60>",
         "060||||||"},
        {Geracao::Segunda,
         "<ICMSPart><orig>0</orig><CST>10</CST>" + proprio + st +
             "<pBCOp>100</pBCOp><UFST>SC</UFST></ICMSPart>",
         "010|12|100|12.00|18|120|4.60"},
        {Geracao::Segunda,
         "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>80</vBCSTRet><vICMSSTRet>9.60</vICMSSTRet></ICMSST>",
         "041|||||80|9.60"},
        {Geracao::Primeira,
         "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.5</pCredSN><vCredICMSSN>2.50</vCredICMSSN></"
         "ICMSSN101>",
         "101|2.5||2.50|||"},
        {Geracao::Primeira,
         "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>80</vBCSTRet><vICMSSTRet>9.60</vICMSSTRet></"
         "ICMSSN500>",
         "500||80|||9.60|"},
        {Geracao::Primeira, "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN>" + proprio + st + "</ICMSSN900>",
         "900|12|100|12.00|18|120|4.60"},
        {Geracao::Primeira, "", "||||||"},
    };
    for (const auto& c : casos) {
        const IcmsDoItem i = retornaIcms(grupo(c.icms), c.geracao);
        EXPECT_EQ(
            QStringList({i.cst, i.aliquota, i.base, i.valor, i.aliquotaST, i.baseST, i.valorST}).join(u'|'),
            QLatin1String(c.esperado))
            << c.icms.toStdString();
    }

    const struct {
        QString imp;
        const char* esperado;
    } ctes[] = {
        {"<ICMS><ICMS00><CST>00</CST><vBC>150</vBC><pICMS>12</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>",
         "00|12|150|18.00|||"},
        {"<ICMS><ICMS45><CST>40</CST></ICMS45></ICMS>", "40|0|0|0|||"},
        {"<ICMS><ICMS90><CST>90</CST><pRedBC>10</pRedBC><vBC>135</vBC><pICMS>12</pICMS><vICMS>16.20</"
         "vICMS><vCred>1.00</vCred></ICMS90></ICMS>",
         "90|12|135|16.20|10|135|1.00"},
        {"<ICMS><ICMSOutraUF><CST>90</CST><vBCOutraUF>1</vBCOutraUF></ICMSOutraUF></ICMS>", "||||||"},
        {"<ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS>", "||||||"},
    };
    for (const auto& c : ctes) {
        const IcmsDoItem i = retornaIcmsCTe(grupo(c.imp));
        EXPECT_EQ(
            QStringList({i.cst, i.aliquota, i.base, i.valor, i.aliquotaST, i.baseST, i.valorST}).join(u'|'),
            QLatin1String(c.esperado))
            << c.imp.toStdString();
    }

    const struct {
        TributoDoItem (*leitor)(pugi::xml_node);
        QString xml;
        const char* esperado; // cst|aliq|base|valor
    } tributos[] = {
        {retornaIpi, "<IPINT><CST>53</CST></IPINT>", "53|||"},
        {retornaIpi, "<IPITrib><CST>50</CST><vBC>100</vBC><pIPI>5</pIPI><vIPI>5.00</vIPI></IPITrib>",
         "50|5|100|5.00"},
        {retornaIpi, "", "|||"},
        {retornaPis, "<PISAliq><CST>01</CST><vBC>100</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>",
         "01|1.65|100|1.65"},
        {retornaPis, "<PISNT><CST>06</CST></PISNT>", "06|||"},
        {retornaPis, "<PISOutr><CST>99</CST><vBC>100</vBC><pPIS>0.65</pPIS><vPIS>0.65</vPIS></PISOutr>",
         "99|0.65|100|0.65"},
        {retornaPis,
         "<PISQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>0.1</vAliqProd><vPIS>1.00</vPIS></PISQtde>",
         "03|||1.00"},
        {retornaCofins,
         "<COFINSAliq><CST>01</CST><vBC>100</vBC><pCOFINS>7.6</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>",
         "01|7.6|100|7.60"},
        {retornaCofins, "<COFINSQtde><CST>03</CST><vCOFINS>2.00</vCOFINS></COFINSQtde>", "03|||2.00"},
    };
    for (const auto& t : tributos) {
        const TributoDoItem r = t.leitor(grupo(t.xml));
        EXPECT_EQ(QStringList({r.cst, r.aliquota, r.base, r.valor}).join(u'|'), QLatin1String(t.esperado))
            << t.xml.toStdString();
    }

    // The importer's holders take what the readers give, item after item.
    LinhasImportacaoAnterior linhas(Geracao::Segunda);
    ImportadorAnterior imp(fonte, anterior, linhas);
    imp.retornaIcms(grupo("<ICMS10><orig>1</orig><CST>10</CST>" + proprio + st + "</ICMS10>"));
    imp.retornaIcms(grupo("<ICMS00><orig>0</orig><CST>00</CST>" + proprio + "</ICMS00>"));
    EXPECT_EQ(imp.CstICMS, "000");
    EXPECT_EQ(imp.ValorICMSST, "");
}

// Automatic entry taxes: off without a start date or an entry date, on from the start date on.
TEST_F(ImportadorAnteriorTest, ImpostoEntradaAutomatico) {
    LinhasImportacaoAnterior linhas(Geracao::Segunda);
    ImportadorAnterior imp(fonte, anterior, linhas);
    imp.ConfiguraImpostoEntradaAutomatico(QDate(2026, 7, 1));
    EXPECT_FALSE(imp.vImpostoEntradaAutomatico); // not configured
    anterior.inicioImpostos = QDate(2026, 7, 1);
    const struct {
        QDate entrada;
        bool ligado;
    } casos[] = {
        {QDate(), false}, {QDate(2026, 6, 30), false}, {QDate(2026, 7, 1), true}, {QDate(2026, 8, 1), true}};
    for (const auto& c : casos) {
        imp.ConfiguraImpostoEntradaAutomatico(c.entrada);
        EXPECT_EQ(imp.vImpostoEntradaAutomatico, c.ligado) << c.entrada.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(imp.vDataImpostoEntradaAutomatico.toDate(), QDate(2026, 7, 1));
    }
}

// The distribution shown for a material compares each row's product with the code as a value: a code
// holding a quote, a percent sign or a filter's own words shows its own rows and no other.
TEST_F(ImportadorAnteriorTest, DistribuicaoDoMaterialComparaOCodigoComoDado) {
    LinhasImportacaoAnterior linhas(Geracao::Segunda);
    ImportadorAnterior imp(fonte, anterior, linhas);
    db::MemDataSet& d = imp.RxMDistribuicaoCusto;
    for (const char* produto : {"1", "10", "1'0", "1%", "10%"}) {
        d.Append();
        d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QLatin1String(produto));
        d.FieldByName(QStringLiteral("Valor")).SetAsBCD(D("1.00"));
        d.Post();
    }
    auto mostrados = [&d] {
        QStringList r;
        for (d.First(); !d.Eof(); d.Next())
            r << d.FieldByName(QStringLiteral("ProdutoPara")).AsString();
        return r;
    };
    const struct {
        const char* material;
        QStringList linhas;
    } casos[] = {
        {"10", {"10"}},
        {"1'0", {"1'0"}},
        {"1%", {"1%"}},
        {"1' and ProdutoPara <> '", {}},
        {"10' or ProdutoPara = '1", {}},
        {"99", {}},
    };
    for (const auto& c : casos) {
        EXPECT_NO_THROW(imp.FiltraDistribuicao(QString::fromUtf8(c.material))) << c.material;
        EXPECT_EQ(mostrados(), c.linhas) << c.material;
    }
    imp.MostraTodaDistribuicao();
    EXPECT_EQ(mostrados(), QStringList({"1", "10", "1'0", "1%", "10%"}));
}
