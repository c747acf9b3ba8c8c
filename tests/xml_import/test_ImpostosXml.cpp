// The tax groups of a document item as the item mapping reads them, and the one normal form of the
// codes a remembered mapping is stored and looked up under. No database.

#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/shared/NormalizaDepara.h"

#include <gtest/gtest.h>
#include <memory>

using namespace xml_import;

namespace {

// A group of the NF-e namespace parsed from its text; the document lives as long as the test.
class Grupo {
public:
    Grupo(const char* raiz, const QString& corpo, const char* ns = "http://www.portalfiscal.inf.br/nfe") {
        const QByteArray xml = QStringLiteral("<%1 xmlns=\"%2\">%3</%1>")
                                   .arg(QLatin1String(raiz), QLatin1String(ns), corpo)
                                   .toUtf8();
        EXPECT_TRUE(m_doc.load_buffer(xml.constData(), size_t(xml.size())));
    }
    pugi::xml_node No() const { return m_doc.document_element(); }

private:
    pugi::xml_document m_doc;
};

// Every element a group may carry, so that a reader taking the wrong one shows.
const char* const kTodos = "<orig>0</orig><pICMS>18.00</pICMS><vBC>100.00</vBC><vICMS>18.00</vICMS>"
                           "<pRedBC>33.33</pRedBC><pICMSST>12.00</pICMSST><vBCST>150.00</vBCST>"
                           "<vICMSST>9.00</vICMSST><pRedBCST>10.00</pRedBCST><vICMSDeson>4.00</vICMSDeson>"
                           "<pCredSN>2.70</pCredSN><vCredICMSSN>0.38</vCredICMSSN><vBCSTRet>80.00</vBCSTRet>"
                           "<vICMSSTRet>7.00</vICMSSTRet>";

} // namespace

namespace xml_import {
void PrintTo(const IcmsXml& i, std::ostream* os) {
    *os << "cst=" << i.cst.toStdString() << " p=" << i.aliquota.toStdString()
        << " bc=" << i.base.toStdString() << " v=" << i.valor.toStdString()
        << " red=" << i.reducao.toStdString() << " pST=" << i.aliquotaST.toStdString()
        << " bcST=" << i.baseST.toStdString() << " vST=" << i.valorST.toStdString()
        << " redST=" << i.reducaoST.toStdString();
}
} // namespace xml_import

// Each NF-e ICMS group: its situation text (origin and CST, or the CSOSN alone) and the elements the
// mapping takes from it; the other elements of the group are left.
TEST(ImpostosXml, GruposIcmsDaNFe) {
    const struct {
        const char* grupo;
        const char* situacao; // the CST or CSOSN element
        IcmsXml esperado;
    } casos[] = {
        {"ICMS00", "<CST>00</CST>", {"000", "18.00", "100.00", "18.00", "", "", "", "", ""}},
        {"ICMS10",
         "<CST>10</CST>",
         {"010", "18.00", "100.00", "18.00", "", "12.00", "150.00", "9.00", "10.00"}},
        {"ICMS20", "<CST>20</CST>", {"020", "18.00", "100.00", "18.00", "33.33", "", "", "", ""}},
        {"ICMS30", "<CST>30</CST>", {"030", "", "", "", "", "12.00", "150.00", "9.00", "10.00"}},
        {"ICMS40", "<CST>40</CST>", {"040", "", "", "4.00", "", "", "", "", ""}},
        {"ICMS51", "<CST>51</CST>", {"051", "18.00", "100.00", "18.00", "", "", "", "", ""}},
        {"ICMS60", "<CST>60</CST>", {"060", "", "", "", "", "", "", "", ""}},
        {"ICMS70",
         "<CST>70</CST>",
         {"070", "18.00", "100.00", "18.00", "33.33", "12.00", "150.00", "9.00", "10.00"}},
        {"ICMS90",
         "<CST>90</CST>",
         {"090", "18.00", "100.00", "18.00", "", "12.00", "150.00", "9.00", "10.00"}},
        {"ICMSSN101", "<CSOSN>101</CSOSN>", {"101", "2.70", "", "0.38", "", "", "", "", ""}},
        {"ICMSSN102", "<CSOSN>102</CSOSN>", {"102", "", "", "", "", "", "", "", ""}},
        {"ICMSSN201", "<CSOSN>201</CSOSN>", {"201", "2.70", "", "0.38", "", "", "", "", ""}},
        {"ICMSSN202", "<CSOSN>202</CSOSN>", {"202", "", "", "", "", "", "", "", ""}},
        {"ICMSSN500", "<CSOSN>500</CSOSN>", {"500", "", "80.00", "", "", "", "7.00", "", ""}},
        {"ICMSSN900",
         "<CSOSN>900</CSOSN>",
         {"900", "18.00", "100.00", "18.00", "", "12.00", "150.00", "9.00", "10.00"}},
    };
    for (const auto& c : casos) {
        const Grupo g("ICMS",
                      QStringLiteral("<%1>%2%3</%1>")
                          .arg(QLatin1String(c.grupo), QLatin1String(kTodos), QLatin1String(c.situacao)));
        EXPECT_EQ(retornaImpostoICMS(g.No()), c.esperado) << c.grupo;
    }
}

// A group counts only with its CST; ICMSPart and ICMSST are not read; ICMSSN900 is taken even without
// its CSOSN when nothing else is there; an origin 2 leads the situation text.
TEST(ImpostosXml, PresencaDosGruposIcms) {
    const struct {
        const char* caso;
        const char* corpo;
        const char* cst;
    } casos[] = {
        {"a group without CST is passed by",
         "<ICMS00><orig>0</orig></ICMS00><ICMS40><orig>1</orig><CST>41</CST></ICMS40>", "141"},
        {"origin 2 with CST 00", "<ICMS00><orig>2</orig><CST>00</CST></ICMS00>", "200"},
        {"ICMSPart is not read", "<ICMSPart><orig>0</orig><CST>10</CST></ICMSPart>", ""},
        {"ICMSST is not read", "<ICMSST><orig>0</orig><CST>41</CST></ICMSST>", ""},
        {"ICMSSN900 without CSOSN", "<ICMSSN900><orig>0</orig><pICMS>7.00</pICMS></ICMSSN900>", ""},
        {"none", "", ""},
    };
    for (const auto& c : casos) {
        const Grupo g("ICMS", QLatin1String(c.corpo));
        EXPECT_EQ(retornaImpostoICMS(g.No()).cst, QLatin1String(c.cst)) << c.caso;
    }
    const Grupo sn900("ICMS", QStringLiteral("<ICMSSN900><orig>0</orig><pICMS>7.00</pICMS></ICMSSN900>"));
    EXPECT_EQ(retornaImpostoICMS(sn900.No()).aliquota, "7.00");
}

// The CT-e's ICMS groups under `imp`: the CST alone; ICMS45 reads 0; ICMS90 takes its reduction as
// the ST rate and its credit as the ST value; ICMSOutraUF and ICMSSN give no situation.
TEST(ImpostosXml, GruposIcmsDoCTe) {
    const char* const cte = "http://www.portalfiscal.inf.br/cte";
    const char* const todos =
        "<pICMS>12.00</pICMS><vBC>1000.00</vBC><vICMS>120.00</vICMS><pRedBC>20.00</pRedBC>"
        "<vCred>5.00</vCred>";
    const struct {
        const char* grupo;
        const char* cst;
        IcmsXml esperado;
    } casos[] = {
        {"ICMS00", "00", {"00", "12.00", "1000.00", "120.00", "", "", "", "", ""}},
        {"ICMS20", "20", {"20", "12.00", "1000.00", "120.00", "", "", "", "", ""}},
        {"ICMS45", "40", {"40", "0", "0", "0", "", "", "", "", ""}},
        {"ICMS60", "60", {"60", "", "", "", "", "", "", "", ""}},
        {"ICMS90", "90", {"90", "12.00", "1000.00", "120.00", "", "20.00", "1000.00", "5.00", ""}},
        {"ICMSOutraUF", "90", {}},
        {"ICMSSN", "90", {}},
    };
    for (const auto& c : casos) {
        const Grupo g("imp",
                      QStringLiteral("<ICMS><%1><CST>%2</CST>%3</%1></ICMS>")
                          .arg(QLatin1String(c.grupo), QLatin1String(c.cst), QLatin1String(todos)),
                      cte);
        EXPECT_EQ(retornaImpostoICMSCTe(g.No()), c.esperado) << c.grupo;
    }
}

// IPI: IPINT gives its CST alone, IPITrib its CST, rate, base and value; PIS and COFINS take Aliq,
// else NT, else Outr, else Qtde.
TEST(ImpostosXml, IpiPisCofins) {
    const auto tributo = [](const TributoXml& t) {
        return (QStringList{t.cst, t.aliquota, t.base, t.valor}).join(QLatin1Char('|'));
    };
    const Grupo ipiNT("IPI", QStringLiteral("<cEnq>999</cEnq><IPINT><CST>53</CST></IPINT>"));
    EXPECT_EQ(tributo(retornaImpostoIPI(ipiNT.No())), "53|||");
    const Grupo ipiTrib("IPI", QStringLiteral("<IPITrib><CST>50</CST><vBC>200.00</vBC><pIPI>5.00</pIPI>"
                                              "<vIPI>10.00</vIPI></IPITrib>"));
    EXPECT_EQ(tributo(retornaImpostoIPI(ipiTrib.No())), "50|5.00|200.00|10.00");
    const Grupo semIpi("IPI", QStringLiteral("<cEnq>999</cEnq>"));
    EXPECT_EQ(tributo(retornaImpostoIPI(semIpi.No())), "|||");
    EXPECT_EQ(tributo(retornaImpostoIPI(pugi::xml_node())), "|||");

    const struct {
        const char* corpo;
        const char* esperado;
    } casos[] = {
        {"<XAliq><CST>01</CST><vBC>100.00</vBC><pX>1.65</pX><vX>1.65</vX></XAliq>", "01|1.65|100.00|1.65"},
        {"<XNT><CST>06</CST></XNT>", "06|||"},
        {"<XOutr><CST>49</CST><vBC>10.00</vBC><pX>7.60</pX><vX>0.76</vX></XOutr>", "49|7.60|10.00|0.76"},
        {"<XQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>0.5</vAliqProd><vX>5.00</vX></XQtde>",
         "03|||5.00"},
        {"<XAliq><vBC>100.00</vBC></XAliq><XNT><CST>07</CST></XNT>", "07|||"},
    };
    for (const auto& c : casos) {
        for (const QString& t : {QStringLiteral("PIS"), QStringLiteral("COFINS")}) {
            const Grupo g(t.toLatin1().constData(),
                          QString::fromLatin1(c.corpo).replace(QLatin1Char('X'), t));
            const TributoXml r =
                t == QLatin1String("PIS") ? retornaImpostoPIS(g.No()) : retornaImpostoCOFINS(g.No());
            EXPECT_EQ(tributo(r), QLatin1String(c.esperado)) << t.toStdString() << " " << c.corpo;
        }
    }
}

// The codes a remembered mapping is keyed by, stored and looked up alike.
TEST(NormalizaDepara, UmaFormaParaGravarEBuscar) {
    const struct {
        QString (*forma)(const QString&);
        const char* nome;
        const char* de;
        const char* normal;
    } casos[] = {
        {CodigoFornecedorDepara, "product", "AB-12", "AB-12"},
        {CodigoFornecedorDepara, "product", " ab-12 ", "AB-12"},
        {CodigoFornecedorDepara, "product", "CD-12", "CD-12"},
        {CodigoFornecedorDepara, "product", "00123", "00123"},
        {CodigoFornecedorDepara, "product", "E-COM11", "E-COM11"},
        {CodigoFornecedorDepara, "product", "", ""},
        {SituacaoIcmsDepara, "ICMS", "000", "000"},
        {SituacaoIcmsDepara, "ICMS", "102", "102"},
        {SituacaoIcmsDepara, "ICMS", "", "000"},
        {SituacaoIpiDepara, "IPI", "50", "050"},
        {SituacaoIpiDepara, "IPI", "4", "004"},
        {SituacaoIpiDepara, "IPI", "5.0", "050"},
        {SituacaoIpiDepara, "IPI", "", "049"},
        {SituacaoIpiDepara, "IPI", "1234", "1234"},
        {SituacaoPisCofinsDepara, "PIS/COFINS", " 50 ", "50"},
        {SituacaoPisCofinsDepara, "PIS/COFINS", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.forma(QLatin1String(c.de)), QLatin1String(c.normal)) << c.nome << " '" << c.de << "'";
    EXPECT_EQ(CfopDepara(QStringLiteral("5102")), QVariant(5102LL));
    EXPECT_FALSE(CfopDepara(QStringLiteral("5.102")).isValid());
    EXPECT_FALSE(CfopDepara(QString()).isValid());
    // Two codes that differ only in their letters are two products.
    EXPECT_NE(CodigoFornecedorDepara(QStringLiteral("A-1")), CodigoFornecedorDepara(QStringLiteral("B-1")));
}
