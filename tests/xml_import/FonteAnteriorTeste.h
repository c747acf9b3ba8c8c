#pragma once
// The older generations' own database answers, as a test sets them, and the small documents their
// tests build.

#include "FonteTeste.h"
#include "xml_import/older/ImportadorAnterior.h"

#include <map>

namespace xml_import_teste {

class FonteAnteriorTeste : public FonteAnterior {
public:
    std::map<QString, NfePropria> notas; // by key
    std::optional<QDate> inicioImpostos;

    std::optional<NfePropria> NfeDaEmpresa(const QString& chave, core::Chave) override {
        const auto it = notas.find(chave);
        return it == notas.end() ? std::nullopt : std::optional<NfePropria>(it->second);
    }
    std::optional<QDate> InicioImpostoEntradaAutomatico() override { return inicioImpostos; }
};

// An NF-e of layout `versao` (2.00 or 3.10): `ide` after the number, the issuer's group, one item's
// `det`, `transp` and `cobr` as given.
inline QByteArray NFeAnterior(const QString& versao, const QString& ide, const QString& emitente,
                              const QString& det = {}, const QString& transp = {}, const QString& cobr = {}) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="%1"><NFe><infNFe versao="%1" Id="NFe41101284613439000180550010000004881093997016">
<ide><mod>55</mod><serie>2</serie><nNF>4321</nNF>%2</ide><emit>%3</emit><dest><CNPJ>04428897000100</CNPJ></dest>%4
<total><ICMSTot><vProd>100.00</vProd><vDesc>0.00</vDesc><vIPI>5.00</vIPI><vFrete>0.00</vFrete><vST>0.00</vST><vOutro>0.00</vOutro><vNF>105.00</vNF></ICMSTot></total>
<transp>%5</transp>%6</infNFe></NFe></nfeProc>)")
        .arg(versao, ide, emitente, det, transp, cobr)
        .toUtf8();
}

// A CT-e of layout `versao` (1.04, 2.0 or 2.00) of 150.00: `toma` inside `ide`, `rem` the sender's
// documents, `norm` inside infCTeNorm.
inline QByteArray CTeAnterior(const QString& versao, const QString& toma, const QString& rem = {},
                              const QString& norm = {}) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="%1"><CTe><infCte versao="%1" Id="CTe41160379569018000169570010000010031820538334">
<ide><mod>57</mod><serie>1</serie><nCT>1003</nCT><dhEmi>2016-03-10T15:25:59</dhEmi><cMunIni>4108403</cMunIni><cMunFim>4203501</cMunFim>%2</ide>
<emit><CNPJ>79569018000169</CNPJ></emit>
<rem><CNPJ>84613439000180</CNPJ>%3</rem><exped><CNPJ>58716523000119</CNPJ></exped><receb><CNPJ>06145774000197</CNPJ></receb><dest><CNPJ>04428897000100</CNPJ></dest>
<vPrest><vTPrest>150.00</vTPrest><vRec>150.00</vRec><Comp><xNome>FRETE</xNome><vComp>150.00</vComp></Comp></vPrest>
<imp><ICMS><ICMS00><CST>00</CST><vBC>150.00</vBC><pICMS>12.00</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS></imp>
<infCTeNorm>%4</infCTeNorm></infCte></CTe></cteProc>)")
        .arg(versao, toma, rem, norm)
        .toUtf8();
}

} // namespace xml_import_teste
