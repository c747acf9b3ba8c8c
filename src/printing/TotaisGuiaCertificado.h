#pragma once
// The closing blocks of the transit guides and sanitary certificates printed on the official
// pre-printed forms: totals, shipping parties, seal, means of transport, copies and the place and
// date line. One family: each layout is a table of positions (line and column, relative to the
// caller's column offset), some of which depend on the billing method ("METODO_C"), and some items
// print only with the company's own data (IMPRIME_DADOS_CERTIFICADO 1) or only when consignee and
// destination vary ("DIVERSOS").

#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace pageprinter {
class ImpressoraPaginas;
}

namespace printing {

enum class TotaisGuia {
    GuiaQuenby,        // ImprimeTotaisGuiaTransitoQuenby
    CertificadoQuenby, // ImprimeTotaisCertificadoSanitario
    GuiaQuenbyDruvane, // ImprimeTotaisGuiaTransitoQuenbyDruvane
    Grathon,           // ImprimeTotaisGuiaTransitoGrathon and ImprimeTotaisCertificadoSanitarioGrathon
    GuiaUlmereth,      // ImprimeTotaisGuiaTransitoUlmereth
};

// What a closing block prints: the dialog's edits and totals, the document's current row, the
// issuing company, and the three conditions.
struct DadosTotaisGuia {
    int coluna = 0; // the column offset (Col)
    core::Decimal totalPeso;
    core::Decimal totalQuantidade;
    QString consignatarioIni;
    // The dialog's edits.
    QString serie, grau1, grau2, numeroLacre, meioTransporte, sif, estabelecimentoOrigemDigitado;
    QTime horaLacre;
    int vias = 0;
    // The document's row (Q_Relatorio).
    QString notas, pontoEmbarque, remetente, embarcador, estabelecimentoOrigem, destino, cidade;
    QDate dataEmissao;
    // The issuing company's city (" - " state) and name.
    QString cidadeEmpresa, nomeEmpresa;
    // The plant's federal inspection label of the layout ("S.I.F. " and its number).
    QString rotuloInspecao;
    // Today, for the place and date line of the layouts that date by the print.
    QDate hoje;
    bool metodoC = false;      // calculo_faturamento is "METODO_C"
    bool dadosEmpresa = false; // IMPRIME_DADOS_CERTIFICADO is 1
    bool diversos = false;     // consignee and destination both vary
};

// Prints the closing block of `layout` on the open page.
void ImprimeTotaisGuia(TotaisGuia layout, const DadosTotaisGuia& dados,
                       pageprinter::ImpressoraPaginas& impressora);

} // namespace printing
