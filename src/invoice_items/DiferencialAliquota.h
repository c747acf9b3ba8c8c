#pragma once
// The differential rate (DIFAL) of an inbound item bought in another state: the calculation
// method, the differential rate and its base and value (computed by the item package of the
// database), and the DIFAL tab's split of the differential between the origin and the destination
// state with the poverty fund.
//
// The tab's arithmetic is pure (CalculaDifal over plain values and a FonteDifal); the database
// facts come through FonteDifalBanco. The item routines read and write the item dataset's row.

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {
class DataSet;
}

namespace invoice_items {

// Calculation methods: single base ("Base Única (Por Fora)") and double base ("Base Dupla (Por
// Dentro)"). Only "U" is tested by the formulas; any other text, the empty one included, is the
// double base.
inline const QString kDifalBaseUnica = QStringLiteral("U");
inline const QString kDifalBaseDupla = QStringLiteral("D");

// The method of an item: the first of the entry ICMS rule (only while automatic entry taxes are
// on; ranked by the keys it informs), the product classification's exception and the supplier;
// "U" when none has a row. A row with a null method gives an empty text. Database errors reach the
// caller.
QString BuscaFormaCalculoDifal(const QString& cstIcms, const QString& ufOrigem, const QString& ufDestino,
                               qint64 fornecedor, qint64 produto, qint64 categoria, qint64 natureza,
                               qint64 enquadramento, qint64 classificacaoFiscal, qint64 cfop,
                               const QDateTime& dataEntrada);

// |ICMS rate - origin rate|, a Null rate read as 0.
core::Decimal CalculaDiferencialAliquota(const QVariant& aliquotaIcms, const QVariant& aliquotaOrigem);

// The item package's base and value of the differential; 0 when the database gives no value.
// Database errors reach the caller.
core::Decimal CalculaBaseDiferencialAliquota(const QString& metodo, const core::Decimal& valorMercadoria,
                                             const core::Decimal& diferencial, const core::Decimal& origem,
                                             const core::Decimal& interno, int liberaBase,
                                             const core::Decimal& baseDigitada);
core::Decimal CalculaValorDiferencialAliquota(const QString& metodo, const core::Decimal& valorMercadoria,
                                              const core::Decimal& diferencial, const core::Decimal& origem,
                                              const core::Decimal& interno, const core::Decimal& base);
// Base first, then the value over that base; both 0 before the lookups.
void CalculaDiferencialAliquotaBaseValor(const QString& metodo, core::Decimal& valor, core::Decimal& base,
                                         const core::Decimal& valorMercadoria,
                                         const core::Decimal& diferencial, const core::Decimal& origem,
                                         const core::Decimal& interno, int liberaBase,
                                         const core::Decimal& baseDigitada);

// A CT-e (model "57") whose invoice the item package says carries a differential.
bool CteCalculaDifal(const QString& modeloDocumento, const QVariant& sequencialNota);
// The company marks the "DIF (+)" credit of a differential by itself.
bool MarcarAutoNotaEntradaDifal(const QVariant& empresa);

// --- The DIFAL tab

// The package's base and value, as CalculaBase/ValorDiferencialAliquota give them.
class FonteDifal {
public:
    virtual ~FonteDifal() = default;
    virtual core::Decimal Base(const QString& metodo, const core::Decimal& valorMercadoria,
                               const core::Decimal& diferencial, const core::Decimal& origem,
                               const core::Decimal& interno) = 0;
    virtual core::Decimal Valor(const QString& metodo, const core::Decimal& valorMercadoria,
                                const core::Decimal& diferencial, const core::Decimal& origem,
                                const core::Decimal& interno, const core::Decimal& base) = 0;
};
class FonteDifalBanco : public FonteDifal {
public:
    core::Decimal Base(const QString& metodo, const core::Decimal& valorMercadoria,
                       const core::Decimal& diferencial, const core::Decimal& origem,
                       const core::Decimal& interno) override;
    core::Decimal Valor(const QString& metodo, const core::Decimal& valorMercadoria,
                        const core::Decimal& diferencial, const core::Decimal& origem,
                        const core::Decimal& interno, const core::Decimal& base) override;
};

// The tab's inputs; rates are Null when not typed.
struct EntradaDifal {
    QString metodo;
    core::Decimal baseIcms;         // B, the item's ICMS base
    core::Decimal valorMercadoria;  // nothing is computed unless it is above 0
    QVariant aliquotaDestino;       // D
    QVariant aliquotaInterestadual; // I
    QVariant reducaoDestino;        // R
    QVariant partilha;              // P, the destination state's share; Null or 0 is 100
    QVariant pobreza;               // F, the poverty-fund percentage
};

struct ResultadoDifal {
    enum class Efeito {
        Mantido,   // the goods value is 0: the results stay as they were
        Calculado, // the four results are new
        Zerado,    // a rate is missing: the four results are 0
        Recusado,  // the divisor of the double base is not above 0: the results stay as they were
    };
    Efeito efeito = Efeito::Mantido;
    core::Decimal partilha, pobreza; // the normalised percentages, written on every path
    core::Decimal baseDestino, valorInicio, valorDestino, valorPobreza;
    QString mensagem;         // a warning to show
    bool focaDestino = false; // focus the destination-rate edit
};

extern const QString kMsgAliquotaDestinoNaoInformada;
extern const QString kMsgAliquotaDestinoIntegral;

ResultadoDifal CalculaDifal(const EntradaDifal& e, FonteDifal& fonte);

// --- Over the item dataset's current row

// The invoice facts the item's differential reads.
struct NotaDifal {
    QString ufOrigem, ufDestino; // the partner's and the company's state
    qint64 fornecedor = 0, categoria = 0, natureza = 0, enquadramento = 0;
    QDateTime dataEntrada;
    bool solicitaBoletimOcorrencia = false; // the item keeps its own method
};

// The item's method: its own with the occurrence-bulletin flag, else the lookup, written to
// FORMA_CALCULO_DIFAL.
QString MetodoDifalItem(db::DataSet& item, const NotaDifal& nota);
// The item's differential base and value from its ICMS base, when its goods value is above 0.
void CalculaDiferencialAliquotaItem(db::DataSet& item, const NotaDifal& nota, bool liberaBase);
// The DIFAL tab over the item: reads the inputs, computes and writes what the result says; the
// method is written on every path.
ResultadoDifal CalculaDifalItem(db::DataSet& item, const NotaDifal& nota, FonteDifal& fonte);

} // namespace invoice_items
