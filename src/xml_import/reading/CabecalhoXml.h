#pragma once
// What the importer reads of a document before its items, once, into a value no part changes: the
// header, the totals and weights as exact decimals, the transport data, the two parties' tax ids,
// the access key, the instalments and, for a CT-e, the documents it references. Also the rules that
// turn instalments and a carrier's freight rules into payable values; they need no database and no
// screen.

#include "platform/core/Decimal.h"
#include "xml_import/reading/DocumentoXml.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace xml_import {

// One instalment of the document: an NF-e `cobr/dup`, or a CT-e `cobr/fat` and each element after it.
struct DuplicataXml {
    QString numero;                     // nDup (NF-e); empty for a CT-e
    QString vencimento;                 // dVenc as written (NF-e); empty for a CT-e
    std::optional<core::Decimal> valor; // NF-e vDup; CT-e fat vOrig, else the total; dup: the first vComp
};

// A document a CT-e references: an NF-e key of infDoc/infNFe or the complemented CT-e's key.
struct ReferenciaXml {
    QString chave;
    QString especie; // "NFe" or "CTe"
};

// The document's header as read. An amount or weight the document leaves out or empty is 0; one that
// is no number refuses the document as it is read (RecusaXml).
struct CabecalhoXml {
    // Tax ids of the parties: CNPJ, else CPF (a CT-e issuer: CNPJ only).
    QString cnpjEmitente;
    QString cnpjDestinatario;

    QString chave;       // the access key without the Id's prefix (DocumentoXml::Chave), as stored
    QString dataEmissao; // "dd/mm/yyyy", "//" when the document has no issue date
    QString numeroNota, serie, especie;
    // A CT-e's goods values, IPI, freight and ST are 0 and its service value is its total.
    core::Decimal despesasAcessorias, valorTotal, descontos, totalProdutos, valorServico, valorIPINota,
        valorFrete, substituicaoICMS;
    core::Decimal pesoBruto, pesoLiquido; // an NF-e's last volume; 0 on a CT-e
    QString espVol, placaTransporte, ufTransportadora;
    QString cMunicipioOrigem, cMunicipioDestino; // CT-e
    std::vector<DuplicataXml> duplicatas;
    // CT-e: each instalment's own vOrig, nothing for one without (beside `duplicatas`, in its order).
    std::vector<std::optional<core::Decimal>> valoresOriginais;
    std::vector<ReferenciaXml> referencias; // CT-e
};

// Reads the header of a checked document.
CabecalhoXml LeCabecalho(const DocumentoXml& doc);

// How an importer reads the header where the importers differ.
struct LeituraCabecalho {
    // An NF-e issuer without a CNPJ is known by its CPF (a CT-e issuer never is).
    bool cpfDoEmitente = true;
    // An NF-e without `dhEmi` is dated by `dEmi` (layout 2.00 writes only the date).
    bool dataSemHora = false;
};
CabecalhoXml LeCabecalho(const DocumentoXml& doc, const LeituraCabecalho& leitura);

// The payable values of the document's instalments when advances worth `adiantamento` are taken into
// the invoice: the advance is taken off once, from the earliest instalments on (an instalment it
// covers whole is left out); an instalment without value stays without value. None at all when the
// total is not zero and the advances cover it.
struct ValorParcela {
    size_t origem;                      // index into the instalments
    std::optional<core::Decimal> valor; // Null: the document gave none
};
std::vector<ValorParcela> ParcelasDoDocumento(const std::vector<DuplicataXml>& duplicatas,
                                              const core::Decimal& total, const core::Decimal& adiantamento);

// One freight instalment rule of a carrier.
struct RegraParcelaFrete {
    int numero = 0;
    core::Decimal percentual;
    int diasVencimento = 0;
};
struct ParcelaFrete {
    core::Decimal valor;
    int diasVencimento = 0;
    bool aprovado = false;
};
// The carrier's instalments of `base` (the total less the advances), rules in number order. Each
// instalment is its percentage of the base, rounded to cents half away from zero; with criterion
// "S" the rule numbered `ultimaParcela` takes what the others left. Only the first instalment of
// criterion "S" with more than one is approved; an instalment not above zero is left out.
std::vector<ParcelaFrete> ParcelasFrete(std::vector<RegraParcelaFrete> regras, const core::Decimal& base,
                                        const QString& criterio, int ultimaParcela);

// A referenced document that matches no invoice of the company: model, series and number cut from
// its key (characters 21-22, 23-25 and 26-34).
struct ReferenciaDaChave {
    QString modelo, serie, numero;
};
ReferenciaDaChave CorteDaChave(const QString& chave);

// An access key of 44 characters: digits, letters (either case) only where the issuer's CNPJ stands
// (characters 7 to 20), and the check digit the other 43 give, letters read upper case.
bool ChaveAcessoValida(const QString& chave);

} // namespace xml_import
