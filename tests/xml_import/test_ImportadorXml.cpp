// The importer's binding and header load without a database: the document's reading, refusals,
// instalments, carrier rules, referenced documents, advances and the batch road.

#include "xml_import/newest/ImportadorXml.h"

#include "FonteTeste.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedDialogs.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/LateraisImportacaoXml.h"
#include "xml_import/newest/OrdensCompraXml.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using core::Decimal;
using namespace xml_import;
using namespace xml_import_teste;

namespace {

struct Titulo {
    QString valor;
    QString numero;
    QDate vencimento;
    int aprovado;
    int adiantamento;
    bool operator==(const Titulo&) const = default;
};
void PrintTo(const Titulo& t, std::ostream* os) {
    *os << t.valor.toStdString() << " " << t.numero.toStdString() << " "
        << t.vencimento.toString().toStdString() << " a" << t.aprovado << " ad" << t.adiantamento;
}

std::vector<Titulo> Titulos(db::DataSet& ds) {
    std::vector<Titulo> r;
    for (ds.First(); !ds.Eof(); ds.Next())
        r.push_back({ds.FieldByName(QStringLiteral("Valor")).AsString(),
                     ds.FieldByName(QStringLiteral("NumeroDuplicata")).AsString(),
                     ds.FieldByName(QStringLiteral("DataVencimento")).AsDate(),
                     ds.FieldByName(QStringLiteral("Aprovado")).AsInteger(),
                     ds.FieldByName(QStringLiteral("Adiantamento")).AsInteger()});
    return r;
}

// A small CT-e 4.00 of an issuer whose CNPJ holds letters; `cobr`, `extra` (inside infCte) as given.
QByteArray CTe(const QString& cobr, const QString& extra = {},
               const QString& cnpj = QStringLiteral("12ABC34501DE35")) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00"><CTe><infCte versao="4.00" Id="CTe41260712ABC34501DE35570010000012341123456785">
<ide><mod>57</mod><serie>1</serie><nCT>1234</nCT><dhEmi>2026-07-03T09:00:00-03:00</dhEmi><cMunIni>4106902</cMunIni><cMunFim>4205407</cMunFim></ide>
<emit><CNPJ>%1</CNPJ><xNome>Transportes</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
<vPrest><vTPrest>100.00</vTPrest><vRec>100.00</vRec><Comp><xNome>FRETE</xNome><vComp>80.00</vComp></Comp></vPrest>
%3
<infCTeNorm><infDoc><infNFe><chave>41260744555666000181550010000099991000000015</chave></infNFe><infNFe><chave>41260744555666000181550020000012341000000020</chave></infNFe></infDoc>%2</infCTeNorm>
</infCte></CTe></cteProc>)")
        .arg(cnpj, cobr, extra)
        .toUtf8();
}

// The document with every match of the pattern `padrao` (a regular expression) replaced by `por`.
QByteArray Troca(const QByteArray& xml, const char* padrao, const char* por) {
    return QString::fromUtf8(xml)
        .replace(QRegularExpression(QLatin1String(padrao)), QLatin1String(por))
        .toUtf8();
}
// The sample NF-e's ICMS and PIS groups, the same in both of its items.
const char* const kIcms40 = R"(<ICMS40>\s*<orig>0</orig>\s*<CST>41</CST>\s*</ICMS40>)";
const char* const kPisNT = R"(<PISNT>\s*<CST>08</CST>\s*</PISNT>)";

class Importador : public ::testing::Test {
protected:
    FonteTeste fonte;
    LinhasImportacaoXml linhas;
    ImportadorXml imp{fonte, linhas};
    ui::ScriptedDialogs dialogs;

    void Carrega(const QByteArray& xml, const char* especie) {
        imp.nEspecie = QLatin1String(especie);
        imp.CodigoEmpresa = core::Chave(1);
        imp.ExecutaWS(xml, imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
    }
};

const char* const kNFe = "42220575277525000178550030000292481295366801-procNFe.xml";

} // namespace

TEST(DocumentoXml, DatasEChaves) {
    const struct {
        const char* texto;
        const char* data;
    } datas[] = {{"2018-08-07T09:19:15-03:00", "07/08/2018"},
                 {"2018-08-07T23:30:00-01:00", "07/08/2018"}, // the offset does not move the day
                 {"2026-12-31", "31/12/2026"},
                 {"", "//"}};
    for (const auto& c : datas)
        EXPECT_EQ(DataDoDocumento(QLatin1String(c.texto)), QLatin1String(c.data)) << c.texto;
    const ReferenciaDaChave r = CorteDaChave(QStringLiteral("41260744555666000181550020000012341000000020"));
    EXPECT_EQ(r.modelo, "55");
    EXPECT_EQ(r.serie, "002");
    EXPECT_EQ(r.numero, "000001234");
}

// The one-pass reader of an element's children finds what Filho finds: a child by its local name in a
// fiscal namespace whether bound as the default or to a prefix, the first of two of one name, none
// in another namespace (declared on the child or on an ancestor), and the same down its readers.
TEST(DocumentoXml, FilhosComoFilho) {
    const QByteArray xml =
        R"(<raiz xmlns="http://www.portalfiscal.inf.br/nfe" xmlns:n="http://www.portalfiscal.inf.br/nfe"
 xmlns:o="urn:outro"><a>1</a><a>2</a><n:b> 3 </n:b><o:c>4</o:c><d xmlns="urn:outro">5</d>
<e><f>6</f><o:f>7</o:f></e><g xmlns="urn:outro"><h>8</h><n:h>9</n:h><i xmlns="http://www.portalfiscal.inf.br/cte"><j>10</j></i></g></raiz>)";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node raiz = doc.document_element();
    const FilhosXml filhos(raiz);
    for (const char* nome : {"a", "b", "c", "d", "e", "g", "x"}) {
        EXPECT_EQ(filhos[nome], Filho(raiz, nome)) << nome;
        EXPECT_EQ(filhos.Texto(nome), Texto(raiz, {nome})) << nome;
    }
    EXPECT_EQ(filhos.Texto("a"), "1");
    EXPECT_EQ(filhos.Texto("b"), "3");
    EXPECT_FALSE(filhos["c"]);
    EXPECT_FALSE(filhos["d"]);
    EXPECT_EQ(filhos.Todos("a").size(), 2u);
    EXPECT_EQ(filhos.De("e").Texto("f"), "6");
    EXPECT_EQ(filhos.De("e").Todos("f").size(), 1u);
    // Under an element of another default namespace: only the prefixed child and the one that
    // declares a fiscal namespace again.
    const pugi::xml_node g = raiz.child("g");
    const FilhosXml deG = filhos.De(g);
    EXPECT_EQ(deG["h"], Filho(g, "h"));
    EXPECT_EQ(deG.Texto("h"), "9");
    EXPECT_EQ(deG.De("i").Texto("j"), "10");
    EXPECT_EQ(deG.De("i").Texto("j"), Texto(g, {"i", "j"}));
    EXPECT_FALSE(FilhosXml(pugi::xml_node())["a"]);
}

// Each document the importer does not take is refused with its own message, and a document bound
// before stays bound.
TEST_F(Importador, RecusasNaoMudamNada) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    Carrega(Fixture(kNFe), "NFE");
    const QString emitente = imp.CNPJEmitente;
    const QByteArray nfe = Fixture(kNFe);
    const struct {
        QByteArray xml;
        const char* especie;
        const char* mensagem;
    } casos[] = {
        {"isto não é xml", "NFE", "não é um XML"},
        {nfe.left(nfe.size() / 2), "NFE", "incompleto"},
        {"<?xml version=\"1.0\"?><nota xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", "NFE",
         "elemento raiz é <nota>"},
        {nfe, "CTE", "não é um CT-e"},
        {Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"), "NFE",
         "Versão do documento: 3.10"},
        {"<cteOSProc xmlns=\"http://www.portalfiscal.inf.br/cte\"/>", "CTE", "CT-e OS (modelo 67)"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"e\">]><nfeProc "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>",
         "NFE", "DOCTYPE"},
        {QByteArray(kTamanhoMaximoXml + 1, ' '), "NFE", "acima do limite"},
        {CTe({}, {}, QStringLiteral("12ABC34501DE36")), "CTE", "CNPJ do emitente"},
        // The key by the register's own rule: its check digit, letters only in the issuer's CNPJ.
        {QByteArray(nfe).replace("NFe42220575277525000178550030000292481295366801",
                                 "NFe42220575277525000178550030000292481295366802"),
         "NFE",
         "A chave de acesso do XML (42220575277525000178550030000292481295366802) não é válida: Chave "
         "de Acesso Inválida!"},
        {CTe({}).replace("CTe41260712ABC34501DE35570010000012341123456785",
                         "CTe41260712ABC34501DE35570010000012341123456780"),
         "CTE", "A chave de acesso do XML (41260712ABC34501DE35570010000012341123456780) não é válida"},
        {CTe({}).replace("CTe41260712ABC34501DE35570010000012341123456785",
                         "CTe41260712ABC34501DE355700100000123411234567X5"),
         "CTE", "não é válida: Chave de Acesso Inválida!"},
        {QByteArray(nfe).replace("NFe42220575277525000178550030000292481295366801",
                                 "NFe4222057527752500017855"),
         "NFE", "não é válida: Chave de Acesso deve possuir 44 dígitos"},
        // Every amount and weight of the header is read as a number when the document is bound.
        {QByteArray(nfe).replace("<vFrete>7597.02</vFrete>", "<vFrete>7597,02</vFrete>"), "NFE",
         "Valor inválido no XML: <vFrete> = \"7597,02\""},
        {QByteArray(nfe).replace("<pesoB>1100.000</pesoB>", "<pesoB>1.100,000</pesoB>"), "NFE",
         "Valor inválido no XML: <pesoB>"},
        {CTe({}).replace("<vTPrest>100.00</vTPrest>", "<vTPrest>cem</vTPrest>"), "CTE",
         "Valor inválido no XML: <vTPrest>"},
        // So is every amount of the items, their tax groups' too.
        {QByteArray(nfe).replace("<vProd>32697.89</vProd>", "<vProd>32.697,89</vProd>"), "NFE",
         "Valor inválido no XML: <vProd> = \"32.697,89\""},
        {QByteArray(nfe).replace("<qCom>1.0000</qCom>", "<qCom>um</qCom>"), "NFE",
         "Valor inválido no XML: <qCom>"},
        {Troca(nfe, kPisNT, "<PISAliq><CST>01</CST><vBC>1</vBC><pPIS>1,65</pPIS><vPIS>0</vPIS></PISAliq>"),
         "NFE", "Valor inválido no XML: <PIS> = \"1,65\""},
        // The published CT-e 3.00 sample carries a wrong check digit.
        {Fixture("cte-3.00-43120178408960000182570010000000041000000047.xml"), "CTE",
         "A chave de acesso do XML (43120178408960000182570010000000041000000047) não é válida"},
    };
    for (const auto& c : casos) {
        try {
            imp.ExecutaWS(c.xml, QLatin1String(c.especie));
            ADD_FAILURE() << "accepted: " << c.mensagem;
        } catch (const RecusaXml& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
        EXPECT_EQ(imp.CNPJEmitente, emitente);
        EXPECT_EQ(imp.Documento()->Tipo(), TipoXml::NFe);
    }
}

// The items are read once, when the document is bound, into a value of their own: texts as written,
// amounts as exact decimals of the document's own digits (a unit price of 21 digits, beyond a
// double's), nothing for an amount left out. The mapping writes the rows from that value, the digits
// whole; a CT-e is one freight row of its whole service value, its components no rows of their own.
TEST_F(Importador, ItensLidosUmaVezComQuantiasExatas) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    QByteArray xml = Fixture(kNFe);
    xml.replace("<vUnCom>32697.8914000000</vUnCom>", "<vUnCom>98765432109.1234567891</vUnCom>");
    xml = Troca(xml, kIcms40,
                "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>12.0000</pICMS>"
                "<vICMS>12.00</vICMS></ICMS00>");
    xml = Troca(xml, kPisNT,
                "<PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISAliq>");
    Carrega(xml, "NFE");

    auto t = [](const std::optional<Decimal>& v) {
        return v ? v->ToString() : QStringLiteral("-");
    };
    const struct {
        int nItem;
        const char *cProd, *vUnCom, *vProd, *vFrete;
    } esperados[] = {{1, "TB2001210", "23942.1312000000", "23942.13", "7597.02"},
                     {2, "TB3001207", "98765432109.1234567891", "32697.89", "-"}};
    const std::vector<ItemXml>& itens = imp.ItensLidos();
    ASSERT_EQ(itens.size(), std::size(esperados));
    for (size_t n = 0; n < itens.size(); ++n) {
        const ItemXml& i = itens[n];
        const auto& e = esperados[n];
        SCOPED_TRACE(e.cProd);
        EXPECT_EQ(i.nItem, e.nItem);
        EXPECT_EQ(i.cProd, QLatin1String(e.cProd));
        EXPECT_TRUE(i.xProd.endsWith(QStringLiteral("MODELO ") + QLatin1String(e.cProd)));
        EXPECT_EQ(QStringList({i.ncm, i.cfop, i.uCom, i.uTrib, i.xPed}),
                  QStringList({"85141900", "7101", "UN", "UN", ""}));
        EXPECT_EQ(QStringList(
                      {t(i.qCom), t(i.vUnCom), t(i.qTrib), t(i.vProd), t(i.vFrete), t(i.vDesc), t(i.vOutro)}),
                  QStringList({"1.0000", e.vUnCom, "1.0000", e.vProd, e.vFrete, "-", "-"}));
        EXPECT_EQ(QStringList({i.icms.cst, t(i.icms.base), t(i.icms.aliquota), t(i.icms.valor),
                               t(i.icms.reducao), t(i.icms.valorST)}),
                  QStringList({"000", "100.00", "12.0000", "12.00", "-", "-"}));
        EXPECT_EQ(QStringList({i.pis.cst, t(i.pis.base), t(i.pis.aliquota), t(i.pis.valor)}),
                  QStringList({"01", "100.00", "1.6500", "1.65"}));
        EXPECT_EQ(QStringList({i.ipi.cst, t(i.ipi.valor), i.cofins.cst, t(i.cofins.valor)}),
                  QStringList({"51", "-", "08", "-"}));
    }

    // The rows take the value's digits whole; an amount left out stays unwritten.
    imp.SaidaCategoria(core::Chave(5));
    db::MemDataSet& d = imp.RxMemoryData;
    ASSERT_EQ(d.RecordCount(), 2);
    d.SetRecNo(2);
    auto campo = [&d](const char* nome) {
        return d.FieldByName(QLatin1String(nome)).AsBCD().ToString();
    };
    EXPECT_EQ(campo("ProdutoUnitario"), "98765432109.1234567891");
    EXPECT_EQ(QStringList({campo("ProdutoQtde"), campo("ProdutoValor"), campo("BaseCalculoIcms"),
                           campo("AliquotaIcms"), campo("AliquotaPis"), campo("ValorPIS")}),
              QStringList({"1.0000", "32697.89", "100.00", "12.0000", "1.6500", "1.65"}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("id_item")).AsInteger(), 2);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("ValorFrete")).IsNull());

    Carrega(CTe(QStringLiteral("<cobr><fat><vOrig>100.00</vOrig></fat></cobr>")), "CTE");
    ASSERT_EQ(imp.ItensLidos().size(), 1u);
    const ItemXml& frete = imp.ItensLidos().front();
    EXPECT_EQ(QStringList({QString::number(frete.nItem), frete.xProd, t(frete.qCom), t(frete.vUnCom),
                           t(frete.vProd), frete.cProd}),
              QStringList({"0", "FRETE", "1", "100.00", "100.00", ""}));
}

TEST_F(Importador, NFeDeAmostra) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    Carrega(Fixture(kNFe), "NFE");
    EXPECT_EQ(imp.CNPJEmitente, "75277525000178");
    EXPECT_EQ(imp.Cabecalho().chave, "42220575277525000178550030000292481295366801");
    EXPECT_EQ(imp.Cabecalho().dataEmissao, "27/05/2022");
    EXPECT_EQ(imp.Cabecalho().numeroNota, "29248");
    EXPECT_EQ(imp.Cabecalho().serie, "3");
    EXPECT_EQ(imp.Cabecalho().especie, "55");
    EXPECT_EQ(imp.Cabecalho().valorTotal, D("64237.04"));
    EXPECT_EQ(imp.Cabecalho().valorTotal, D("64237.04"));
    EXPECT_EQ(imp.Cabecalho().pesoBruto, D("1100.000"));
    EXPECT_EQ(imp.Cabecalho().espVol, "CAIXAS DE MADEIRA");
    EXPECT_EQ(imp.Parte().codigoFornecedor.valor(), 7);
    EXPECT_EQ(imp.UfDestinatario, "PR");
    EXPECT_EQ(imp.Classificacao().naturezaDescricao, "Fabricante");
    EXPECT_EQ(imp.Classificacao().enquadramentoClienteDescricao, "Consumidor");
    EXPECT_EQ(imp.vTipoDocumentoXML, "NFe");
    EXPECT_TRUE(imp.Confere);
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{{"64237.04", "001", QDate(2023, 5, 22), 0, 0}}));
}

TEST_F(Importador, EntidadeNaoCadastrada) {
    dialogs.Expect(QStringLiteral("Entidade não cadastrada"), ui::IDOK);
    imp.nEspecie = QStringLiteral("NFE");
    imp.ExecutaWS(Fixture(kNFe), imp.nEspecie);
    EXPECT_THROW(imp.CarregaDadosNotaFiscal(), core::EAbort);
    EXPECT_FALSE(imp.Confere);
    // The batch road shows nothing: the text is raised.
    imp.contexto.lote = true;
    try {
        imp.CarregaDadosNotaFiscal();
        ADD_FAILURE();
    } catch (const core::EAbort&) {
        ADD_FAILURE() << "silent abort on the batch road";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Entidade não cadastrada");
    }
}

// A CT-e 4.00 of an issuer whose CNPJ holds letters, carrying the 2026 IBS/CBS group: found and
// loaded like any other; `fat` without vOrig takes the total, `dup` the first component.
TEST_F(Importador, CTeComLetrasEIbsCbs) {
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    NotaReferenciada nota;
    nota.serie = QStringLiteral("1");
    nota.nota = 9999;
    nota.modelo = QStringLiteral("55");
    nota.especie = QStringLiteral("NFe");
    nota.tipoDoc = QStringLiteral("Entrada");
    fonte.notas[QStringLiteral("41260744555666000181550010000099991000000015")] = nota;
    Carrega(CTe(QStringLiteral(
                    "<cobr><fat><nFat>1</nFat></fat><dup><nDup>1</nDup><vDup>50.00</vDup></dup></cobr>"),
                QStringLiteral(
                    "<IBSCBSTot><vBCIBSCBS>100.00</vBCIBSCBS><gIBS><vIBS>0.10</vIBS></gIBS></IBSCBSTot>")),
            "CTE");
    EXPECT_EQ(imp.CNPJEmitente, "12ABC34501DE35");
    EXPECT_EQ(imp.Cabecalho().chave, "41260712ABC34501DE35570010000012341123456785"); // "CTe" cut off
    EXPECT_EQ(imp.Cabecalho().especie, "57");
    EXPECT_EQ(imp.Cabecalho().valorTotal, D("100.00"));
    EXPECT_EQ(imp.Cabecalho().valorServico, D("100.00"));
    EXPECT_EQ(imp.Cabecalho().totalProdutos, D("0"));
    EXPECT_EQ(imp.Cabecalho().cMunicipioOrigem, "4106902");
    EXPECT_EQ(imp.Parte().codigoFornecedor.valor(), 9);
    const QDate emissao(2026, 7, 3);
    EXPECT_EQ(Titulos(imp.RxMTitulos),
              (std::vector<Titulo>{{"100", "1234", emissao, 0, 0}, {"80", "1234", emissao, 0, 0}}));

    db::DataSet& r = imp.RxMemoryDocRelacionados;
    ASSERT_EQ(r.RecordCount(), 2);
    r.First();
    EXPECT_EQ(r.FieldByName(QStringLiteral("tipo_doc")).AsString(), "Entrada");
    EXPECT_EQ(r.FieldByName(QStringLiteral("NotaNaoEncontrada")).AsInteger(), 0);
    EXPECT_EQ(r.FieldByName(QStringLiteral("Nota")).AsInteger(), 9999);
    r.Next();
    EXPECT_EQ(r.FieldByName(QStringLiteral("tipo_doc")).AsString(), "Não Encon.");
    EXPECT_EQ(r.FieldByName(QStringLiteral("NotaNaoEncontrada")).AsInteger(), 1);
    EXPECT_EQ(r.FieldByName(QStringLiteral("Mod")).AsString(), "55");
    EXPECT_EQ(r.FieldByName(QStringLiteral("serie")).AsString(), "002");
    EXPECT_EQ(r.FieldByName(QStringLiteral("Nota")).AsInteger(), 1234);
    EXPECT_EQ(r.FieldByName(QStringLiteral("especie")).AsString(), "NFe");
}

// The public CT-e 3.00 with its protocol: the 47-character Id cut to the key; each referenced NF-e
// a row, none of them the company's; a `cobr` without `fat` makes no instalment.
TEST_F(Importador, CTeDeAmostra) {
    fonte.Parte("28796029000140", 3, "Transportadora da amostra");
    Carrega(Fixture("cte-3.00-hom-com-prot.xml"), "CTE");
    EXPECT_EQ(imp.Cabecalho().chave, "41181028796029000140570260000000081486169211");
    EXPECT_EQ(imp.Cabecalho().dataEmissao, "31/10/2018");
    EXPECT_EQ(imp.Cabecalho().numeroNota, "8");
    EXPECT_EQ(imp.vTipoDocumentoXML, "CTe");
    EXPECT_EQ(imp.RxMemoryDocRelacionados.RecordCount(), 31);
    imp.RxMemoryDocRelacionados.First();
    EXPECT_EQ(imp.RxMemoryDocRelacionados.FieldByName(QStringLiteral("serie")).AsString(), "027");
    EXPECT_EQ(imp.RxMemoryDocRelacionados.FieldByName(QStringLiteral("Nota")).AsInteger(), 404);
    EXPECT_EQ(imp.RxMTitulos.RecordCount(), 0);
}

// The party's classification: "Nulo" for 0, the rules' text for a known value, and a value with no
// text keeps the description of the earlier load.
TEST(ClassificacaoParte, Descricoes) {
    const auto parte = [](int natureza, int cliente, int fornecedor) {
        ParteXml p;
        p.naturezaEstabelecimento = natureza;
        p.enquadramentoCliente = cliente;
        p.enquadramentoFornecedor = fornecedor;
        return p;
    };
    const ClassificacaoParteXml primeira = ClassificacaoParteXml::Da(parte(2, 1, 0), {});
    EXPECT_EQ(primeira.natureza, 2);
    EXPECT_EQ(primeira.enquadramentoCliente, 1);
    EXPECT_EQ(primeira.naturezaDescricao, "Fabricante");
    EXPECT_EQ(primeira.enquadramentoClienteDescricao, "Consumidor");
    EXPECT_EQ(primeira.enquadramentoFornecedorDescricao, "Nulo");

    const ClassificacaoParteXml segunda = ClassificacaoParteXml::Da(parte(9, 0, 2), primeira);
    EXPECT_EQ(segunda.natureza, 9);
    EXPECT_EQ(segunda.enquadramentoCliente, 0);
    EXPECT_EQ(segunda.enquadramentoFornecedor, 2);
    EXPECT_EQ(segunda.naturezaDescricao, "Fabricante"); // 9 has no text
    EXPECT_EQ(segunda.enquadramentoClienteDescricao, "Nulo");
    EXPECT_EQ(segunda.enquadramentoFornecedorDescricao, "Simples Nacional");
}

TEST(Parcelas, DoDocumento) {
    const std::vector<DuplicataXml> tres = {
        {"1", "", D("40.00")}, {"2", "", D("30.00")}, {"3", "", D("30.00")}};
    const struct {
        const char* caso;
        const char* total;
        const char* adiantamento;
        std::vector<DuplicataXml> dups;
        std::vector<const char*> valores; // "-" for a row without value
    } casos[] = {
        {"no advance", "100.00", "0", tres, {"40.00", "30.00", "30.00"}},
        {"advance taken once, from the first", "100.00", "10.00", tres, {"30.00", "30.00", "30.00"}},
        {"advance over two instalments", "100.00", "50.00", tres, {"20.00", "30.00"}},
        {"total equal to the advance: none", "100.00", "100.00", tres, {}},
        {"advance above the total: none", "100.00", "120.00", tres, {}},
        {"total zero: always", "0", "0", {{"1", "", D("0")}}, {"0.00"}},
        {"total zero with an advance", "0", "5.00", {{"1", "", D("0")}}, {"0.00"}},
        {"instalment without value",
         "100.00",
         "10.00",
         {{"1", "", std::nullopt}, {"2", "", D("100")}},
         {"-", "90.00"}},
    };
    for (const auto& c : casos) {
        std::vector<QString> obtidos;
        for (const ValorParcela& p : ParcelasDoDocumento(c.dups, D(c.total), D(c.adiantamento)))
            obtidos.push_back(p.valor ? p.valor->Rescale(2, core::RoundingMode::HalfEven).ToString()
                                      : QStringLiteral("-"));
        std::vector<QString> esperados;
        for (const char* v : c.valores)
            esperados.push_back(QLatin1String(v));
        EXPECT_EQ(obtidos, esperados) << c.caso;
    }
}

TEST(Parcelas, Frete) {
    const std::vector<RegraParcelaFrete> trinta = {{2, D("30"), 60}, {1, D("30"), 30}};
    const struct {
        const char* caso;
        std::vector<RegraParcelaFrete> regras;
        const char* base;
        const char* criterio;
        int ultima;
        std::vector<std::tuple<const char*, int, bool>> parcelas;
    } casos[] = {
        {"S: the last takes the rest", trinta, "100.00", "S", 2, {{"30.00", 30, true}, {"70.00", 60, false}}},
        {"T: nothing adjusts the last",
         trinta,
         "100.00",
         "T",
         2,
         {{"30.00", 30, false}, {"30.00", 60, false}}},
        {"S with one instalment: not approved", {{1, D("100"), 10}}, "55.55", "S", 1, {{"55.55", 10, false}}},
        {"half a cent rounds away from zero",
         {{1, D("50"), 0}, {2, D("50"), 0}},
         "0.05",
         "T",
         2,
         {{"0.03", 0, false}, {"0.03", 0, false}}},
        {"a value not above zero is left out",
         {{1, D("100"), 0}, {2, D("0"), 5}},
         "10.00",
         "S",
         2,
         {{"10.00", 0, true}}},
    };
    for (const auto& c : casos) {
        std::vector<std::tuple<QString, int, bool>> obtidas, esperadas;
        for (const ParcelaFrete& p : ParcelasFrete(c.regras, D(c.base), QLatin1String(c.criterio), c.ultima))
            obtidas.emplace_back(p.valor.Rescale(2, core::RoundingMode::HalfEven).ToString(),
                                 p.diasVencimento, p.aprovado);
        for (const auto& [v, d, a] : c.parcelas)
            esperadas.emplace_back(QLatin1String(v), d, a);
        EXPECT_EQ(obtidas, esperadas) << c.caso;
    }
}

// The carrier's rules on a CT-e: instalments from the rules, dated from the issue date, the payable
// buttons locked.
TEST_F(Importador, CTeComRegrasDaTransportadora) {
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    fonte.frete = RegrasFrete{true, QStringLiteral("S"), 2, {{1, D("30"), 30}, {2, D("30"), 60}}, {}};
    Carrega(CTe(QStringLiteral("<cobr><fat><vOrig>100.00</vOrig></fat></cobr>")), "CTE");
    EXPECT_FALSE(imp.permiteEditarTitulos);
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{{"30", "1234", QDate(2026, 8, 2), 1, 0},
                                                            {"70", "1234", QDate(2026, 9, 1), 0, 0}}));
}

// One advance offered: on Yes it is taken at most at the total, and the instalment loses it once.
TEST_F(Importador, UmAdiantamentoOferecido) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    fonte.abertos = {{501, "AD-1", "70000.00", true}};
    dialogs.ExpectContaining(QStringLiteral("Foi localizado um título de adiantamento"), ui::mrYes);
    Carrega(Fixture(kNFe), "NFE");
    // The advance covers the total: no instalment.
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{{"64237.04", "AD-1", QDate(2026, 8, 1), 1, 1}}));
    EXPECT_EQ(imp.somaAdiantamentos(), D("64237.04"));

    // The batch road answers No without asking.
    imp.contexto.lote = true;
    imp.CarregaDadosNotaFiscal();
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{{"64237.04", "001", QDate(2023, 5, 22), 0, 0}}));
}

// The picker: two advances above the total refused, each alone taken (at most the total); an
// unsettled one stops the click with those before it kept; one already taken adds nothing.
TEST_F(Importador, EscolhaDeAdiantamentos) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    fonte.abertos = {{501, "AD-1", "40000.00", true},
                     {502, "AD-2", "30000.00", true},
                     {504, "AD-4", "200.00", true},
                     {503, "AD-3", "100.00", false}};
    std::optional<Decimal> totalDoPicker;
    imp.escolheAdiantamentos = [&](db::DataSet& titulos, const Decimal& total) {
        totalDoPicker = total;
        EXPECT_EQ(titulos.RecordCount(), 4);
    };
    dialogs.ExpectContaining(QStringLiteral("Foram localizados adiantamentos"), ui::mrYes);
    Carrega(Fixture(kNFe), "NFE");
    EXPECT_EQ(totalDoPicker, D("64237.04"));
    const Decimal total = imp.Cabecalho().valorTotal;
    const size_t parcelas = imp.RxMTitulos.RecordCount();

    dialogs.ExpectContaining(QStringLiteral("somatória dos títulos é superior"));
    EXPECT_FALSE(imp.AdicionaAdiantamentos({core::Chave(501), core::Chave(502)}, total));
    EXPECT_EQ(size_t(imp.RxMTitulos.RecordCount()), parcelas);

    dialogs.ExpectContaining(QStringLiteral("É necessário selecionar"));
    EXPECT_FALSE(imp.AdicionaAdiantamentos({}, total));

    EXPECT_TRUE(imp.AdicionaAdiantamentos({core::Chave(501)}, D("35000.00")));
    EXPECT_TRUE(imp.AdicionaAdiantamentos({core::Chave(502)}, total));
    EXPECT_EQ(imp.somaAdiantamentos(), D("65000.00"));
    EXPECT_EQ(fonte.titulos.RecordCount(), 3); // the list leaves out what the last click took

    dialogs.ExpectContaining(QStringLiteral("liquidação deste título (AD-3)"));
    EXPECT_FALSE(imp.AdicionaAdiantamentos({core::Chave(503), core::Chave(504)}, total));
    EXPECT_TRUE(imp.RxMTitulos.Locate(QStringLiteral("SequencialTitulo"), 504.0)); // before it: kept
    EXPECT_FALSE(imp.RxMTitulos.Locate(QStringLiteral("SequencialTitulo"), 503.0));
    EXPECT_TRUE(imp.AdicionaAdiantamentos({core::Chave(501)}, total)); // already a payable: nothing added
    EXPECT_EQ(imp.somaAdiantamentos(), D("65200.00"));
    EXPECT_EQ(dialogs.Pending(), 0);
}

// The kind the caller names must be the kind bound.
TEST_F(Importador, EspecieDiferenteDoXml) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    imp.ExecutaWS(Fixture(kNFe), QStringLiteral("NFE"));
    imp.nEspecie = QStringLiteral("CTE");
    EXPECT_THROW(imp.CarregaDadosNotaFiscal(), core::Exception);
    EXPECT_FALSE(imp.Confere);
}

// The category exit of a CT-e makes its payables again from the new category: from the carrier's
// rules (the last instalment takes the rest, the first of several approved, nothing below a cent),
// else from the document's `fat` (its original value, else the total) and what follows it, each
// with its own original value only.
TEST_F(Importador, TitulosAutomaticosNaSaidaDaCategoria) {
    const QString fatEDups = QStringLiteral("<cobr><fat><nFat>1</nFat><vOrig>1000.00</vOrig></"
                                            "fat><dup><nDup>1</nDup></dup><dup><nDup>2</nDup></dup></cobr>");
    const QDate emissao(2026, 7, 3);
    const struct {
        const char* caso;
        QString cobr;
        std::optional<RegrasFrete> frete;
        std::vector<Titulo> titulos;
        bool editaveis;
    } casos[] = {
        {"carrier 30/70",
         {},
         RegrasFrete{
             true, QStringLiteral("T"), 2, {{1, D("30"), 10}, {2, D("70"), 30}}, QStringLiteral("Transp")},
         {{"300", "1234", emissao.addDays(10), 1, 0}, {"700", "1234", emissao.addDays(30), 0, 0}},
         false},
        {"percentages short of 100: the last takes the rest",
         {},
         RegrasFrete{true, QStringLiteral("T"), 2, {{1, D("30"), 10}, {2, D("30"), 30}}, {}},
         {{"300", "1234", emissao.addDays(10), 1, 0}, {"700", "1234", emissao.addDays(30), 0, 0}},
         false},
        {"a rest of zero is no instalment",
         {},
         RegrasFrete{true, QStringLiteral("T"), 2, {{1, D("100"), 10}, {2, D("50"), 30}}, {}},
         {{"1000", "1234", emissao.addDays(10), 1, 0}},
         false},
        {"a rule set without instalments: the whole value on issue",
         {},
         RegrasFrete{true, QStringLiteral("T"), 0, {}, {}},
         {{"1000", "1234", emissao, 0, 0}},
         false},
        {"fat and two dup: three rows, two without value",
         fatEDups,
         std::nullopt,
         {{"1000", "1234", emissao, 0, 0}, {"", "1234", emissao, 0, 0}, {"", "1234", emissao, 0, 0}},
         true},
        {"no carrier rules in the category",
         fatEDups,
         RegrasFrete{false, QStringLiteral("T"), 2, {{1, D("30"), 10}}, {}},
         {{"1000", "1234", emissao, 0, 0}, {"", "1234", emissao, 0, 0}, {"", "1234", emissao, 0, 0}},
         true},
        {"fat without vOrig: the document total, as the header load reads it",
         QStringLiteral("<cobr><fat><nFat>1</nFat></fat><dup><nDup>1</nDup></dup></cobr>"),
         std::nullopt,
         {{"1000", "1234", emissao, 0, 0}, {"", "1234", emissao, 0, 0}},
         true},
        {"neither cobr nor rules: none", {}, std::nullopt, {}, true},
    };
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    for (const auto& c : casos) {
        fonte.frete.reset();
        Carrega(CTe(c.cobr).replace("<vTPrest>100.00</vTPrest>", "<vTPrest>1000.00</vTPrest>"), "CTE");
        ASSERT_TRUE(imp.sbInserirTituloClick()) << c.caso; // a manual row goes with the exit
        fonte.frete = c.frete;
        imp.SaidaCategoria(core::Chave(5));
        EXPECT_EQ(imp.FSeqCategoriaEntrada.valor(), 5);
        EXPECT_EQ(Titulos(imp.RxMTitulos), c.titulos) << c.caso;
        EXPECT_EQ(imp.permiteEditarTitulos, c.editaveis) << c.caso;
        if (c.frete && !c.titulos.empty()) {
            imp.RxMTitulos.First();
            EXPECT_EQ(imp.RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).AsString(),
                      c.frete->razaoSocial);
        }
    }
}

// The advances the header load took in stay through every category exit, taken off once; manual
// rows go; an advance row cannot be edited; on an NF-e nothing of this happens.
TEST_F(Importador, SaidaDaCategoriaMantemAdiantamentos) {
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    fonte.abertos = {{501, "AD-1", "40.00", true}};
    dialogs.ExpectContaining(QStringLiteral("Foi localizado um título de adiantamento"), ui::mrYes);
    Carrega(CTe(QStringLiteral("<cobr><fat><vOrig>100.00</vOrig></fat></cobr>")), "CTE");
    const Titulo adiantamento{"40", "AD-1", QDate(2026, 8, 1), 1, 1};
    const QDate emissao(2026, 7, 3);
    ASSERT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{adiantamento, {"60", "1234", emissao, 0, 0}}));

    imp.sbInserirTituloClick();
    imp.SaidaCategoria(core::Chave(5));
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{adiantamento, {"60", "1234", emissao, 0, 0}}));

    fonte.frete = RegrasFrete{true, QStringLiteral("T"), 2, {{1, D("30"), 10}, {2, D("70"), 30}}, {}};
    imp.SaidaCategoria(core::Chave(6));
    EXPECT_EQ(Titulos(imp.RxMTitulos), (std::vector<Titulo>{adiantamento,
                                                            {"18", "1234", emissao.addDays(10), 1, 0},
                                                            {"42", "1234", emissao.addDays(30), 0, 0}}));
    EXPECT_FALSE(imp.sbInserirTituloClick());
    EXPECT_FALSE(imp.sbExcluirTituloClick());

    ASSERT_TRUE(imp.RxMTitulos.Locate(QStringLiteral("Adiantamento"), 1));
    EXPECT_THROW(imp.RxMTitulos.Edit(), core::EAbort);
    EXPECT_EQ(imp.RxMTitulos.State(), db::DataSetState::Browse);

    // A category of zero is no exit.
    imp.SaidaCategoria(core::Chave(0));
    EXPECT_EQ(imp.FSeqCategoriaEntrada.valor(), 6);
}

TEST_F(Importador, TitulosDaNFeNaoMudamNaSaidaDaCategoria) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    fonte.frete = RegrasFrete{true, QStringLiteral("T"), 1, {{1, D("100"), 10}}, {}};
    Carrega(Fixture(kNFe), "NFE");
    const std::vector<Titulo> antes = Titulos(imp.RxMTitulos);
    imp.SaidaCategoria(core::Chave(5));
    EXPECT_FALSE(imp.sbInserirTituloClick());
    EXPECT_FALSE(imp.sbExcluirTituloClick());
    EXPECT_EQ(Titulos(imp.RxMTitulos), antes);
}

// A payable's supplier: its name looked up when the code changes; an unknown code keeps the code and
// says so, on either road.
TEST_F(Importador, FornecedorDoTitulo) {
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    fonte.fornecedores = {{12, QStringLiteral("Outro Fornecedor")}};
    Carrega(CTe(QStringLiteral("<cobr><fat><vOrig>100.00</vOrig></fat></cobr>")), "CTE");
    db::DataSet& t = imp.RxMTitulos;
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Fornecedor")).SetAsInteger(12);
    EXPECT_EQ(t.FieldByName(QStringLiteral("RazaoSocial")).AsString(), "Outro Fornecedor");
    try {
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsInteger(13);
        ADD_FAILURE() << "an unknown supplier passed";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Fornecedor não existe!");
    }
    EXPECT_EQ(t.FieldByName(QStringLiteral("Fornecedor")).AsInteger(), 13);
    t.Cancel();
}

// The working rows are their caller's: made with their fields and their own rules (a new item's rates
// at zero, a new payable no advance, an advance refusing edits), they keep those once the importer
// they were handed to is gone, while the importer's rules and its parts' leave with it (a supplier
// typed is no longer looked up, a material written reads nothing: there is no database here).
TEST(LinhasImportacao, SobrevivemAoImportador) {
    FonteTeste fonte;
    fonte.fornecedores = {{12, QStringLiteral("Outro Fornecedor")}};
    LinhasImportacaoXml linhas;
    db::MemDataSet& t = linhas.RxMTitulos;
    auto campo = [](db::DataSet& ds, const char* nome) -> db::Field& {
        return ds.FieldByName(QLatin1String(nome));
    };
    {
        ImportadorXml imp(fonte, linhas);
        EXPECT_EQ(&imp.Linhas(), &linhas);
        EXPECT_EQ(&imp.RxMTitulos, &t);
        EXPECT_EQ(&imp.RxMemoryOcAnimais, &linhas.RxMemoryOcAnimais);
        t.Append();
        campo(t, "Fornecedor").SetAsInteger(12);
        EXPECT_EQ(campo(t, "RazaoSocial").AsString(), "Outro Fornecedor");
        t.Post();
    }
    t.Append();
    EXPECT_EQ(campo(t, "Adiantamento").AsInteger(), 0);
    EXPECT_NO_THROW(campo(t, "Fornecedor").SetAsInteger(13));
    EXPECT_EQ(campo(t, "RazaoSocial").AsString(), "");
    campo(t, "Adiantamento").SetAsInteger(1);
    t.Post();
    EXPECT_EQ(campo(t, "AdiantamentoDescricao").AsString(), "Adiantamento");
    EXPECT_THROW(t.Edit(), core::EAbort);
    EXPECT_EQ(t.RecordCount(), 2);

    db::MemDataSet& itens = linhas.RxMemoryData;
    itens.Append();
    EXPECT_FALSE(campo(itens, "AliquotaIcms").IsNull());
    EXPECT_NO_THROW(campo(itens, "ProdutoPara").SetAsString(QStringLiteral("990101")));
    itens.Post();
    EXPECT_EQ(itens.RecordCount(), 1);
}

// The side groups a category asks for and the flags they set, the financial rule from its configured
// start, the columns the category opens; on a CT-e no purchase orders.
TEST_F(Importador, GruposEColunasDaCategoria) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    fonte.Parte("12ABC34501DE35", 9, "Transportes");
    MapeamentoTeste& m = fonte.mapeamento;
    m.inicioNovaDevFinanceira = QDate(2026, 7, 1);
    using G = GruposGravacao;
    const struct {
        const char* caso;
        CategoriaEntradaXml categoria;
        QDate entrada;
        bool cte;
        G grupos;
        int boletim, contrato, animais;
    } casos[] = {
        {"none: purchase orders", {}, QDate(2026, 7, 10), false, {.ordemCompra = true}, 0, 0, 0},
        {"occurrence report on the rule's start",
         {.solicitarBoletimOcorrencia = 1},
         QDate(2026, 7, 1),
         false,
         {.boletim = true, .regraFinanceira = true},
         1,
         0,
         0},
        {"occurrence report before the rule",
         {.solicitarBoletimOcorrencia = 1},
         QDate(2026, 6, 30),
         false,
         {.boletim = true},
         1,
         0,
         0},
        {"occurrence report without entry date",
         {.solicitarBoletimOcorrencia = 1},
         QDate(),
         false,
         {.boletim = true},
         1,
         0,
         0},
        {"expense contract", {.contratoDespesa = 1}, QDate(2026, 7, 10), false, {.contrato = true}, 0, 1, 0},
        {"cattle orders over the occurrence report",
         {.solicitarBoletimOcorrencia = 1, .exigeOrdemCompraAnimais = 1},
         QDate(2026, 7, 10),
         false,
         {.ordemCompraAnimais = true},
         0,
         0,
         1},
        {"a CT-e has no purchase orders", {}, QDate(2026, 7, 10), true, {}, 0, 0, 0},
        // The save decides the groups by the same rule: the contract its group hides is not asked for.
        {"cattle orders over the expense contract",
         {.contratoDespesa = 1, .exigeOrdemCompraAnimais = 1},
         QDate(2026, 7, 10),
         false,
         {.ordemCompraAnimais = true},
         0,
         0,
         1},
    };
    for (const auto& c : casos) {
        if (c.cte)
            Carrega(CTe(QStringLiteral("<cobr><fat><vOrig>100.00</vOrig></fat></cobr>")), "CTE");
        else
            Carrega(Fixture(kNFe), "NFE");
        CategoriaEntradaXml categoria = c.categoria;
        categoria.codigo = core::Chave(5);
        m.categorias[5] = categoria;
        imp.DataEntrada = c.entrada;
        imp.SaidaCategoria(core::Chave(5));
        EXPECT_EQ(imp.grupos, c.grupos) << c.caso;
        EXPECT_EQ(imp.Itens().solicita_boletim_ocorrencia, c.boletim) << c.caso;
        EXPECT_EQ(imp.contrato_despesa, c.contrato) << c.caso;
        EXPECT_EQ(imp.ordem_compra_animais, c.animais) << c.caso;
    }

    // Columns: boxes, stock and purchase quantities of a return or complement, the shipment invoice,
    // the ICMS reduction of a taxed situation with reduction (the current row's supplier situation).
    Carrega(Fixture(kNFe), "NFE");
    m.categorias[5] = {.codigo = core::Chave(5),
                       .devolucao = 1,
                       .realizarApontamentoRetRem = 1,
                       .utilizaQuantidadeCaixa = 1};
    m.situacoes[QStringLiteral("041")] = {2, 0};
    imp.SaidaCategoria(core::Chave(5));
    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 2);
    EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("IcmsDe")).AsString(), "041");
    EXPECT_TRUE(imp.colunaQtdeCxPcVisivel);
    EXPECT_TRUE(imp.quantidadesEditaveis);
    EXPECT_TRUE(imp.colunaNotaRemessaVisivel);
    EXPECT_EQ(imp.colunaReducaoIcmsVisivel, std::optional<bool>(false));
    EXPECT_EQ(imp.vRealizaApontamentoRetornoNotaRemessa, 1);
    m.situacoes[QStringLiteral("041")] = {1, 1};
    m.categorias[6] = {.codigo = core::Chave(6), .notaComplemento = 1};
    imp.SaidaCategoria(core::Chave(6));
    EXPECT_EQ(imp.colunaReducaoIcmsVisivel, std::optional<bool>(true));
    EXPECT_FALSE(imp.colunaQtdeCxPcVisivel);
    EXPECT_TRUE(imp.quantidadesEditaveis);
    EXPECT_FALSE(imp.colunaNotaRemessaVisivel);
    EXPECT_EQ(imp.RxMemoryData.RecordCount(), 2); // mapped once
}

// Every exit over mapped rows empties the category's side data: the listed orders with their lines,
// the expense contract and its instalment, the occurrence reports and cattle orders; the rows stay.
// The groups and the switches follow the new category, the material rules' switch among them.
TEST_F(Importador, SaidaEsvaziaOsDadosDaCategoria) {
    fonte.Parte("75277525000178", 7, "Fornecedor da amostra");
    MapeamentoTeste& m = fonte.mapeamento;
    Carrega(Fixture(kNFe), "NFE");
    imp.SaidaCategoria(core::Chave(5));
    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 2);
    EXPECT_TRUE(imp.grupos.ordemCompra);

    // What the clerk chose under the first category.
    db::MemDataSet& o = imp.RxMemoryOrdemCompra;
    o.Append();
    o.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetAsInteger(2026);
    o.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetAsString(QStringLiteral("12"));
    o.Post();
    ASSERT_EQ(imp.Ordens().Memo_OrdemCompra(), QStringList{QStringLiteral("2026/12")});
    LateraisImportacaoXml& l = imp.Laterais();
    l.contrato = {QStringLiteral("44"), QStringLiteral("Manutenção"), QStringLiteral("3"),
                  QStringLiteral("1.500,00"), QDate(2026, 8, 1)};
    l.NumeroTitulo = QStringLiteral("3");
    l.SeqTituloPagar = core::Chave(901);
    for (db::MemDataSet* ds : {&imp.RxMemoryBO, &imp.RxMemoryOcAnimais}) {
        ds->Append();
        ds->Fields(0).SetAsInteger(1);
        ds->Post();
    }

    m.categorias[6] = {.codigo = core::Chave(6), .solicitarBoletimOcorrencia = 1};
    imp.SaidaCategoria(core::Chave(6));
    EXPECT_EQ(imp.RxMemoryData.RecordCount(), 2);
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_TRUE(imp.Ordens().Memo_OrdemCompra().isEmpty());
    EXPECT_TRUE(imp.RxMemoryBO.IsEmpty());
    EXPECT_TRUE(imp.RxMemoryOcAnimais.IsEmpty());
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                  .arg(l.contrato.contrato, l.contrato.descricao, l.contrato.parcela, l.contrato.valor)
                  .arg(int(l.contrato.vencimento.isValid()))
                  .arg(l.NumeroTitulo)
                  .arg(l.SeqTituloPagar.valor()),
              QStringLiteral("||||0||0"));
    EXPECT_EQ(imp.grupos, (GruposGravacao{.boletim = true}));
    EXPECT_EQ(imp.Itens().solicita_boletim_ocorrencia, 1);

    m.categorias[7] = {.codigo = core::Chave(7)};
    imp.SaidaCategoria(core::Chave(7));
    EXPECT_EQ(imp.grupos, (GruposGravacao{.ordemCompra = true}));
    EXPECT_EQ(imp.Itens().solicita_boletim_ocorrencia, 0);
}

// Automatic entry taxes apply from their configured start on; an empty entry date is before it.
TEST_F(Importador, ImpostoEntradaAutomaticoPelaData) {
    const struct {
        std::optional<QDate> inicio;
        QDate entrada;
        bool automatico;
    } casos[] = {
        {std::nullopt, QDate(2026, 7, 10), false},      {QDate(2026, 7, 1), QDate(), false},
        {QDate(2026, 7, 1), QDate(2026, 6, 30), false}, {QDate(2026, 7, 1), QDate(2026, 7, 1), true},
        {QDate(2026, 7, 1), QDate(2026, 7, 2), true},
    };
    for (const auto& c : casos) {
        fonte.mapeamento.inicioImpostoAutomatico = c.inicio;
        imp.DataEntrada = c.entrada;
        imp.HabilitaDesabilitaImpostoEntradaAutomatico();
        EXPECT_EQ(imp.Itens().vImpostoEntradaAutomatico, c.automatico) << c.entrada.toString().toStdString();
        EXPECT_EQ(imp.btnVisualizaRegrasImpostosVisivel, c.automatico);
        EXPECT_EQ(imp.colunasImpostoFocaveis, !c.automatico);
        EXPECT_EQ(imp.vDataImpostoEntradaAutomatico.isValid(), c.inicio.has_value());
    }
}
