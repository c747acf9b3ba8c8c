#pragma once
// The outside slip component: a collection account with UTILIZA_COBREBEMX = 1 prints its slips
// through it instead of the slip kit, one title at a time, nothing stored and nothing mailed. The
// component (ProgID "CobreBemX.ContaCorrente") exists only on another operating system; this
// interface of ours is what the system sets on it, by object path as automation does, so that the
// configuration and the document can be built and checked here and a slip printer with the same
// settings can take its place.

#include "banking/boleto/ConteudoBoleto.h"
#include "banking/boleto/EmissaoBoleto.h"

#include <functional>

#include <QVariant>
#include <memory>

namespace xelpa {
class Perguntador;
}

namespace boleto {

class ComponenteBoleto {
public:
    virtual ~ComponenteBoleto() = default;
    // A property by its object path ("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"); the
    // paths under "Documento." are the document last added.
    virtual void Define(const QString& caminho, const QVariant& valor) = 0;
    virtual QVariant Le(const QString& caminho) = 0;
    // A method by its object path ("DocumentosCobranca.Clear", "DocumentosCobranca.Add",
    // "Documento.EnderecosEmailSacado.Add", "ImprimeBoletosSemPreview").
    virtual void Chama(const QString& caminho) = 0;
};

// The installed component; none on this system (nullptr).
std::unique_ptr<ComponenteBoleto> CriaComponenteBoleto();

// What the component road reads of a title.
struct DadosComponente {
    DadosBoleto dados;             // the title row, its agency row (Q_AgenciaBoleto) and observation
    Valores parametrosFinanceiros; // Q_ParametrosFinanceiro: CAMINHO_IMAGENS_COBREBEMX
    QString calculoMulta;          // the configuration's fine method
    QDate hoje;
};

// The account settings (ConfigurarContaCobreBemX). False, with the refusal told, when the image
// folder is not set. The component's own e-mail is never used: its user and password are empty.
bool ConfigurarContaCobreBemX(ComponenteBoleto& componente, const DadosComponente& d,
                              xelpa::Perguntador& perguntador);

// The bank's HTML template of the slip receipt ('' when none).
QString BuscarHtmlBoletoBanco(qint64 banco);

// The one collection document of the title (PreencherDocumentoCobreBemX), `html` the bank's
// template. False, with the refusal told, for an empty our number or one of zeros.
bool PreencherDocumentoCobreBemX(ComponenteBoleto& componente, const DadosComponente& d, const QString& html,
                                 xelpa::Perguntador& perguntador);

// The whole road for one title (ImprimirBoletoCobreBemX): the component configured, the document
// filled and printed without preview. False when there is no component here or a step refused.
bool ImprimirBoletoCobreBemX(ComponenteBoleto* componente, const DadosComponente& d,
                             xelpa::Perguntador& perguntador);

// The run's road to the installed component for a title whose our number is drawn and range
// checked (ImpressaoBoleto::SetImprimeComponente): the title's slip data read, a component created
// for it and the slip printed. Empty when there is no component here, so that the run leaves such
// titles out before drawing their numbers.
std::function<bool(const Valores& titulo, const ContextoEmissao& contexto, const QString& nossoNumero)>
ImprimeNoComponente(xelpa::Perguntador& perguntador);

} // namespace boleto
