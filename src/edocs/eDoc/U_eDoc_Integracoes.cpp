// What the console starts in the outside services for its loads and invoices: the trip service,
// the traceability export and the trip-monitoring form after an NF-e send, the trip cancellation
// after a cancellation, the slips' registration at the slip-registration service, the supplier-pay
// calls, and the two load documents of the load page (the commitment term; the slaughter-tally
// guard is the purchase-order page's). The rules are headless (integrations/romaneio,
// integrations/SupplierPay.h, edocs/expedicao/RegistroBoletosNotas.h); this source hands them the
// console's company, pages, log box and outputs.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "banking/boleto/RegistroBoleto.h"
#include "edocs/expedicao/RegistroBoletosNotas.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "integrations/SupplierPay.h"
#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/romaneio/IntegracoesRomaneio.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "printing/modelos/ImpressaoModelo.h"

#include <QToolButton>

#include <memory>

namespace edocs {

using namespace interno;

namespace {

// The distinct loads of the invoices of IN-list key 1, in order.
const char* const kSqlRomaneiosTermo = R"(SELECT DISTINCT S.SEQUENCIAL_ROMANEIO
  FROM XELPA_MAT.NOTA_SAIDA S
 WHERE S.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
   AND S.SEQUENCIAL_ROMANEIO IS NOT NULL
 ORDER BY S.SEQUENCIAL_ROMANEIO)";

// The document id of the commitment term is set per company. btnTermoCompromissoClick treats a
// company without a row and a row with a null id alike.
const char* const kSqlTermoCompromisso = R"(SELECT P.ID_DOCUMENTO_TERMO_COMPROMISSO
  FROM XELPA_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// Takes only the log out of the console's follow-up object. The trip and traceability calls need
// no more, while the supplier-pay calls further down receive the whole object.
integrations::romaneio::LogRomaneio logIntegracoes(TF_eDoc& console) {
    return acompanhamentoConsole(console).log;
}

} // namespace

// Wires the two buttons whose handlers stand in this source; the other steps here are started by
// calls from code.
void TF_eDoc::ligaIntegracoes() {
    ui::Connect(BtnMonitoramento, &QToolButton::clicked, this, [this] { BtnMonitoramentoClick(); });
    ui::Connect(btnTermoCompromisso, &QToolButton::clicked, this, [this] { btnTermoCompromissoClick(); });
}

// Looks at the current tab only. It does not tell whether the load list is open or has rows.
bool TF_eDoc::naPaginaRomaneio() const {
    return PageControl1->currentWidget() == TabSheetRomaneio;
}

// ------------------------------------------------------------------ the loads' trips

namespace {

// Starts from the standard services, replaces the trip integration with the form driven by the
// console, and lets the console's hook have the last word. The closures keep a reference to the
// console, so the returned services must not outlive it.
integrations::romaneio::ServicosRomaneio servicosDoConsole(TF_eDoc& console) {
    integrations::romaneio::ServicosRomaneio s = integrations::romaneio::ServicosPadrao();
    // Each trip gets a form of its own. The unique_ptr destroys it when the call ends, also on an
    // exception, so no value of one load reaches the next.
    s.integrarViagem = [&console](core::Chave romaneio, int empresa) {
        // Driven without being shown, as if "Envia" had been pressed; its lines go to the console's box.
        auto form = std::make_unique<integrations::TF_IntegracaoMonitoramentoViagens>(&console);
        form->setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
        form->logConsole = {&console, [&console](const QString& t, const QColor& c) {
                                console.exibirLog(t, c);
                            }};
        // Company and load have to be in place before FormShow and btn_EnviaClick run, in the
        // order a user's opening and pressing would give.
        form->vCodigoEmpresa = empresa;
        form->vSequencialRomaneio = romaneio;
        form->FormShow();
        form->btn_EnviaClick();
        // The outcome and the reply text are copied into the result here because the form is
        // destroyed on return.
        return integrations::romaneio::ResultadoFormulario{form->vViagemFaturada,
                                                           form->memoRetorno->toPlainText()};
    };
    // Runs after integrarViagem is set, so the hook can replace that service as well as the
    // standard ones.
    if (console.ajustaServicosRomaneio)
        console.ajustaServicosRomaneio(s);
    return s;
}

// The company of the current document, or 0 when the console has none. The 0 goes on as an
// ordinary company code to the services and queries of this source, so it must not be taken for an
// error signal.
int empresaDoConsole(const TF_eDoc& console) {
    const db::DataSet* atual = console.documentoAtual();
    return atual ? atual->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger() : 0;
}

} // namespace

// The services are built anew for each call, so a hook set on the console between two calls takes
// effect in the next one. The same holds for the three methods after this one.
void TF_eDoc::EnviarXMLViagemMonitoramento() {
    integrations::romaneio::EnviarXMLViagemMonitoramento(servicosDoConsole(*this), logIntegracoes(*this),
                                                         empresaDoConsole(*this));
}

void TF_eDoc::CancelarViagemMonitoramentoRomaneios() {
    integrations::romaneio::CancelarViagemMonitoramentoRomaneios(
        servicosDoConsole(*this), logIntegracoes(*this), empresaDoConsole(*this));
}

void TF_eDoc::EnviarXMLSafeTrace() {
    integrations::romaneio::EnviarXMLSafeTrace(servicosDoConsole(*this), logIntegracoes(*this),
                                               empresaDoConsole(*this));
}

void TF_eDoc::IntegrarViagensMonitoramento() {
    integrations::romaneio::IntegrarViagensMonitoramento(servicosDoConsole(*this), logIntegracoes(*this),
                                                         empresaDoConsole(*this));
}

// The three steps are independent: two hang on the console's flags, the third on the company's own
// parameters, so none, some or all may run. They run one after the other, and an exception from
// one keeps the later ones from starting.
void TF_eDoc::integracoesAposEnvioNFe() {
    if (utilizaSistemaMonitoramento)
        EnviarXMLViagemMonitoramento();
    if (utilizaIntegracaoSafeTrace)
        EnviarXMLSafeTrace();
    // COUNT(*) without grouping returns one row even when nothing matches, so the first field can
    // be read without testing for an empty result.
    const auto formulario = xelpa::AbreConsulta(
        QStringLiteral("SELECT COUNT(*) FROM XELPA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA "
                       "AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO IN ('T', 'A')"),
        {{QStringLiteral("CODIGO_EMPRESA"), empresaDoConsole(*this)}});
    if (formulario->Fields(0).AsInteger() > 0)
        IntegrarViagensMonitoramento();
}

// The enabled test matters for calls made from code, as a disabled button sends no click of its
// own.
void TF_eDoc::BtnMonitoramentoClick() {
    if (!BtnMonitoramento->isEnabled())
        return;
    if (ui::MessageDlg(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The selection is made only after the Yes, so a refused question leaves it as it was, and
    // before the send, which receives no list of invoices from here.
    selecionarNFe();
    EnviarXMLViagemMonitoramento();
}

// ------------------------------------------------------------------ the slip registration

namespace {

// Says which loads or invoice the slips belong to, by the page in front. The load page gives every
// load of its list, ticked or not; the NF-e page gives only the current row. On another page, or
// with the list closed, the origin stays as constructed. An open but empty load list still counts
// as the load page, with no loads.
expedicao::OrigemBoletos origemBoletos(TF_eDoc& console) {
    expedicao::OrigemBoletos origem;
    const QWidget* pagina = console.PageControl1->currentWidget();
    if (pagina == console.TabSheetRomaneio && console.Q_Romaneio->Active()) {
        origem.pagina = expedicao::OrigemBoletos::Pagina::Romaneio;
        db::DataSet& lista = *console.Q_Romaneio;
        // The walk moves the list's current row, which the user sees in the grid, so the position
        // is kept here and put back after the loop.
        const auto posicao = lista.RecNo();
        for (lista.First(); !lista.Eof(); lista.Next())
            origem.romaneios.push_back(lista.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsChave());
        lista.SetRecNo(posicao);
    } else if (pagina == console.TabSheetNFe && console.Q_NFe->Active() && !console.Q_NFe->IsEmpty()) {
        // Reached only with a current row, since an empty NF-e list has no id to read.
        origem.pagina = expedicao::OrigemBoletos::Pagina::NFe;
        origem.idNotaFiscal = console.Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
    }
    return origem;
}

// The returned function refers to the console and must not be called after the console is gone.
boleto::LogPlugBoleto logBoletos(TF_eDoc& console) {
    return [&console](const QString& t, const QColor& c) {
        console.exibirLog(t, c);
    };
}

} // namespace

// Builds a registration just for this question. The questioner is declared before the registration
// that receives it, so it is destroyed after it; keep that order.
QString TF_eDoc::TipoRemessaContaBoleto() {
    xelpa::PerguntadorTela perguntador;
    expedicao::RegistroBoletosNotas registro(origemBoletos(*this), logBoletos(*this), perguntador);
    return registro.TipoRemessaContaBoleto();
}

void TF_eDoc::RegistrarBoletosPlugBoleto() {
    // A configuration function set on the console wins over the stored settings, which are then
    // not read at all.
    const boleto::ConfiguracaoPlugBoleto configuracao =
        configuracaoPlugBoleto ? configuracaoPlugBoleto() : boleto::LeConfiguracaoPlugBoleto(os::Settings());
    const boleto::ClientePlugBoleto cliente = boleto::CriarClientePlugBoleto(configuracao);
    // Without a print hook the delivery is passed on with no print function set. With one, the
    // function reports true whenever the hook returns, because the hook gives back no result; only
    // an exception tells of a failure.
    boleto::EntregaArquivo entrega;
    if (imprimeArquivoEdoc)
        entrega.imprimir = [this](const QString& arquivo) {
            imprimeArquivoEdoc(arquivo);
            return true;
        };
    xelpa::PerguntadorTela perguntador;
    expedicao::RegistroBoletosNotas registro(origemBoletos(*this), logBoletos(*this), perguntador);
    // Lives until the method ends, so the hourglass also ends when the registration throws. It
    // starts after the origin has been read from the pages.
    const ui::HourGlass ampulheta;
    registro.RegistrarBoletosPlugBoleto(cliente, entrega);
}

// ------------------------------------------------------------------ supplier pay

void TF_eDoc::SupplierPayValidarPreAutorizacoes() {
    // The supplier-pay calls get the log together with the means to put an NF-e back into
    // processing, not the log alone.
    integrations::SupplierPayValidarPreAutorizacoes(acompanhamentoConsole(*this));
}

void TF_eDoc::SupplierPayEnviarFaturamento() {
    integrations::SupplierPayEnviarFaturamento(acompanhamentoConsole(*this));
}

void TF_eDoc::SupplierPaySolicitarBoletos() {
    integrations::SupplierPaySolicitarBoletos(acompanhamentoConsole(*this));
}

// Works on the one invoice given, whatever is selected on the pages; the key is handed over as its
// plain value.
void TF_eDoc::SupplierPaySolicitarCancelamento(core::Chave id_nota_fiscal) {
    integrations::SupplierPaySolicitarCancelamento(id_nota_fiscal.valor(), acompanhamentoConsole(*this));
}

// ------------------------------------------------------------------ the commitment term

void TF_eDoc::btnTermoCompromissoClick() {
    const auto parametros =
        xelpa::AbreConsulta(QString::fromUtf8(kSqlTermoCompromisso),
                            {{QStringLiteral("CODIGO_EMPRESA"), empresaDoConsole(*this)}});
    // No parameter row and a null id both end as a null variant, so one test covers the two cases.
    const QVariant documento = parametros->IsEmpty() ? QVariant() : parametros->Fields(0).Value();
    if (documento.isNull()) {
        ui::MessageDlg(
            QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso "
                           "nos Parâmetros Comerciais aba Faturamento. Verifique!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    // The loads are read back through IN-list key 1. It is emptied first, as ids left from an
    // earlier selection would add their loads to the term.
    xelpa::LimpaClausulaIn(1);
    selecionarRomaneio();
    QStringList romaneios;
    const auto lista = xelpa::AbreConsulta(QString::fromUtf8(kSqlRomaneiosTermo));
    for (lista->First(); !lista->Eof(); lista->Next())
        romaneios << lista->Fields(0).AsString();
    // With no load among the selected invoices nothing is printed and no message is shown.
    if (romaneios.isEmpty())
        return;
    // All loads go into one value of a single document, one per line: loads 101 and 102 give
    // "101", a line break and "102", not two printed terms.
    const QMap<QString, QVariant> valores{
        {QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneios.join(QStringLiteral("\r\n"))}};
    // The hook, when set, takes the place of the direct printing; both receive the same id and
    // values.
    const qint64 id = documento.toLongLong();
    if (imprimeTermoCompromisso)
        imprimeTermoCompromisso(id, valores);
    else
        printing::modelos::ImprimeDocumentoSemTela(id, valores, this);
}

} // namespace edocs
