// The trip-monitoring form's buttons: for each button and provider letter the sequence of the
// provider's operations, and the handling of a sequence's failure.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/monitoramento/MonitoramentoComum.h"
#include "integrations/viagemsoap/SmpApisul.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>

namespace integrations {

using namespace monitoramento;

// Seven buttons go to handlers that run their sequence through executaBotao. The three SMP buttons
// call their operation directly, with a context built at each click, so it takes the manifest, API
// id and token as they stand at that moment.
void TF_IntegracaoMonitoramentoViagens::LigaBotoes() {
    ui::Connect(btn_Envia, &QPushButton::clicked, this, [this] { btn_EnviaClick(); });
    ui::Connect(btn_Resolve, &QPushButton::clicked, this, [this] { btnCorrigeClick(); });
    ui::Connect(btn_Cancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    ui::Connect(btn_EnviaCarga, &QPushButton::clicked, this, [this] { btnEnviaCargaClick(); });
    ui::Connect(btn_EnviaPedidos, &QPushButton::clicked, this, [this] { btnEnviaPedidosClick(); });
    ui::Connect(btn_ProcessaRetorno, &QPushButton::clicked, this, [this] { btnProcessaRetornoClick(); });
    ui::Connect(btn_CancelarRotas, &QPushButton::clicked, this, [this] { btnCancelaRotaClick(); });
    // The risk-management trip (letter "A"): the SMP operations with the screen's state.
    ui::Connect(btn_EnviaApisul, &QPushButton::clicked, this,
                [this] { viagemsoap::ApisulEnvia(contextoSmp()); });
    ui::Connect(btn_BuscaApisul, &QPushButton::clicked, this,
                [this] { viagemsoap::ApisulBusca(contextoSmp()); });
    ui::Connect(btn_CancelaApisul, &QPushButton::clicked, this,
                [this] { viagemsoap::ApisulCancela(contextoSmp()); });
}

// The SMP resource of the company's risk-management API: its address and token (the one the
// authentication stored), the screen's log box and the integration log under that resource.
viagemsoap::ContextoSmp TF_IntegracaoMonitoramentoViagens::contextoSmp() {
    // The lookup can come back empty. The address and token of the context then keep their
    // defaults, while the manifest, the log box and the log writer are still filled in.
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(vIdApi, QStringLiteral("SMP"));
    viagemsoap::ContextoSmp c;
    c.codigoEmpresa = vCodigoEmpresa;
    c.sequencialRomaneio = vSequencialRomaneio;
    if (r) {
        c.endereco = r->recurso;
        // A token held by the screen wins over the stored one, which serves only while accessToken
        // is empty.
        c.token = accessToken.isEmpty() ? r->token : accessToken;
    }
    // This and the next two callbacks hold a bare pointer to the form, so the context must not be
    // kept beyond the form's life.
    c.exibeLog = [this](const QString& texto, const QColor& cor) {
        exibirLog(texto, cor);
    };
    // Reads the form's own box at the time of the call. Lines that exibirLog sent to a visible
    // console are therefore not part of it.
    c.textoLog = [this] {
        return memoRetorno->toPlainText();
    };
    const QString recurso = r ? r->nome_recurso : QStringLiteral("SMP");
    c.gravaLog = [this, recurso](const QString& acao, const QString& retorno, const QString& envio,
                                 int status) {
        // The action text fills the identifier column and the manifest the key column. The kind is
        // toInclusao whatever the action, so rows of a search or a cancellation are told apart by
        // the identifier.
        GravaLogIntegracao(recurso, toInclusao, acao, retorno, envio, vSequencialRomaneio.texto(), status,
                           vIdApi);
    };
    return c;
}

// Sets the action that the state checks depend on, empties the texts of the failure context, then
// runs the sequence. A standard exception ends here as one line in the log box and one log row. A
// sequence that merely returns early writes nothing at this level, because its operations have
// logged their own failure.
void TF_IntegracaoMonitoramentoViagens::executaBotao(const QString& acao, TratamentoFalha tratamento,
                                                     const std::function<void()>& sequencia) {
    actionButton = acao;
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    try {
        sequencia();
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        QString texto = mensagem;
        QColor cor = kCorMonitoramentoProgresso;
        // Other buttons show the exception's own message in black. The two sending buttons show it
        // in red and replace it by a hint for known statuses: 403 gives the internet access text,
        // 401 the credentials text, and a status such as 422 leaves the message as it came.
        if (tratamento != TratamentoFalha::Outros) {
            cor = kCorMonitoramentoFalha;
            // A 404 is read as a wrong URL for "Envia" only; "Envia Carga" keeps the exception's
            // message for it and shares just the 400 case.
            if (vStatusCode == 400 || (vStatusCode == 404 && tratamento == TratamentoFalha::Envia))
                texto = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
            else if (vStatusCode == 403)
                texto = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
            else if (vStatusCode == 401)
                texto = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
            else if (mensagem.compare(QStringLiteral("Operation aborted"), Qt::CaseInsensitive) == 0)
                texto.clear();
        }
        // The shown text takes the place of any reply held so far, so the log row carries what the
        // user saw. After a silent abort of a sending button that text is empty.
        vJsonRetorno = texto;
        exibirLog(texto, cor);
        // vRecurso was emptied before the sequence, so it names a resource only if an operation
        // filled the failure context. GravaLogIntegracao writes no row for a resource the API does
        // not have.
        GravaLogIntegracao(vRecurso, toInclusao, vIdentificador, vJsonRetorno, vJsonEnvio,
                           vSequencialRomaneio.texto(), vStatusCode, vIdApi);
    }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick() {
    // Layout() is called inside the sequence, not before it, so the letter is read afresh at each
    // click and a failure to read it is handled by executaBotao like any other. The other handlers
    // follow the same pattern.
    executaBotao(QStringLiteral("Envia"), TratamentoFalha::Envia,
                 [this] { OperacaoEnvia(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick() {
    executaBotao(QStringLiteral("Resolve"), TratamentoFalha::Outros,
                 [this] { OperacaoResolve(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick() {
    // Asked before executaBotao, so a refusal leaves actionButton and the last failure context
    // untouched.
    if (!ui::Confirm(QStringLiteral("Atenção! Confirma o cancelamento?!")))
        return;
    executaBotao(QStringLiteral("Cancela"), TratamentoFalha::Outros,
                 [this] { OperacaoCancela(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick() {
    executaBotao(QStringLiteral("Envia Carga"), TratamentoFalha::EnviaCarga,
                 [this] { OperacaoEnviaCarga(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick() {
    executaBotao(QStringLiteral("Envia Pedido"), TratamentoFalha::Outros,
                 [this] { OperacaoEnviaPedido(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick() {
    executaBotao(QStringLiteral("Processa Retorno"), TratamentoFalha::Outros,
                 [this] { OperacaoRoteirizadorRetorno(vIdApi, Layout()); });
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick() {
    executaBotao(QStringLiteral("Cancela Rota"), TratamentoFalha::Outros,
                 [this] { OperacaoRoteirizadorCancelaRotas(vIdApi, Layout()); });
}

namespace {

// The authentication resource of the letters other than "A", which authenticates on its "SMP"
// resource instead.
const QString kAutenticacao = QStringLiteral("Authenticate");

} // namespace

void TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(int idApi, const QString& letra) {
    // The steps below stop on vErro as well as on a false result, so a flag left from an earlier
    // click would block this one.
    vErro = false;
    vViagemFaturada = false;
    // This letter skips ValidaParametrizacao. Authentication must come before the click, because
    // the click's handler builds the context with the token; click() does nothing on a disabled
    // button.
    if (letra == u"A") {
        if (Autenticacao(idApi, QStringLiteral("SMP")))
            btn_EnviaApisul->click();
        return;
    }
    // The order matters: the authentication is tried only once the settings and the manifest's
    // state have passed.
    if (!ValidaParametrizacao(idApi, letra) || !Autenticacao(idApi, kAutenticacao))
        return;
    // Vehicle, driver, assistant and carrier are settled before the trip is inserted, and the trip
    // is put into effect last. A false result leaves at once; a true result with vErro set makes
    // each later condition short-circuit, so nothing more is sent.
    if (letra == u"T") {
        if (!BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), idApi))
            return;
        if (!vErro && !BuscarMotorista(QStringLiteral("BuscarMotorista"), idApi))
            return;
        // The assistant is looked up only when possui_entregador is "1"; for any other value the
        // sequence goes straight on to the carrier.
        if (!vErro && Valor(*Q_BuscaAjudanteRomaneio, "possui_entregador") == u"1" &&
            !BuscarAjudante(QStringLiteral("BuscarAjudante"), idApi))
            return;
        if (!vErro && !BuscarTransportador(QStringLiteral("BuscarTransportador"), idApi))
            return;
        if (!vErro && !InserirViagem(QStringLiteral("InserirViagem"), idApi))
            return;
        if (!vErro)
            AtualizarViagem(QStringLiteral("AtualizarViagem"), idApi);
    } else if (letra == u"P") {
        exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), kCorMonitoramentoProgresso);
        if (ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), idApi))
            LiberarViagem(QStringLiteral("consultarliberacaoViagem"), idApi);
    } else if (letra == u"X") {
        SequenciaViagemRavex(idApi);
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoResolve(int idApi, const QString& letra) {
    vErro = false;
    if (letra == u"A") {
        if (Autenticacao(idApi, QStringLiteral("SMP")))
            btn_BuscaApisul->click();
        return;
    }
    if (!ValidaParametrizacao(idApi, letra) || !Autenticacao(idApi, kAutenticacao))
        return;
    // The status the checks read: one click advances one step.
    const QString status = Valor(*Q_ValidaStatusRomaneio, "status_monitoramento");
    // Status "1" asks for the release and "2" queries it, so a manifest at "1" needs a further
    // click once it has moved on. Any other status sends nothing.
    if (letra == u"P") {
        if (status == u"1")
            LiberarViagem(QStringLiteral("liberarViagem"), idApi);
        else if (status == u"2")
            ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), idApi);
    } else if (letra == u"T" && status == u"1") {
        // Repeats only the last step of the sending sequence, for a trip that was inserted but
        // still stands at status "1".
        AtualizarViagem(QStringLiteral("AtualizarViagem"), idApi);
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoCancela(int idApi, const QString& letra) {
    vErro = false;
    if (letra == u"A") {
        if (Autenticacao(idApi, QStringLiteral("SMP")))
            btn_CancelaApisul->click();
        return;
    }
    if (!ValidaParametrizacao(idApi, letra) || !Autenticacao(idApi, kAutenticacao))
        return;
    const QString status = Valor(*Q_ValidaStatusRomaneio, "status_monitoramento");
    // Only "T" looks at the status here, going ahead at "1" or "2" and otherwise ending without a
    // message. "P" and "X" rely on the checks already made by ValidaParametrizacao.
    if (letra == u"P")
        ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), idApi);
    else if (letra == u"T" && (status == u"1" || status == u"2"))
        CancelarViagem(QStringLiteral("cancelarViagem"), idApi);
    else if (letra == u"X")
        cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), idApi);
}

// The letter is not tested here: ValidaParametrizacao alone decides who gets through, judging by
// actionButton. The action must therefore be set first, as executaBotao does. The same holds for
// the order and route operations below.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(int idApi, const QString& letra) {
    vErro = false;
    if (ValidaParametrizacao(idApi, letra) && Autenticacao(idApi, kAutenticacao))
        SequenciaVeiculoRavex(idApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(int idApi, const QString& letra) {
    vErro = false;
    // The orders come from the list under key 1 of XELPA.CLAUSULA_IN, which has to be filled
    // before the click.
    if (ValidaParametrizacao(idApi, letra) && Autenticacao(idApi, kAutenticacao))
        EnviaPedidosRavex(idApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(int idApi, const QString& letra) {
    vErro = false;
    if (ValidaParametrizacao(idApi, letra) && Autenticacao(idApi, kAutenticacao))
        obterRotas(QStringLiteral("obterRotas"), idApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(int idApi, const QString& letra) {
    vErro = false;
    // The routes are those of the import in vidRetornoRoteirizador, so the caller must set it
    // beforehand.
    if (ValidaParametrizacao(idApi, letra) && Autenticacao(idApi, kAutenticacao))
        cancelarRota(QStringLiteral("cancelarRota"), idApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(int, const QString&) {}

// Works in three stages, trip, deliveries and invoices, each starting only if the one before left
// no error. What was accepted before a failure keeps its provider id, so running the sequence
// again resumes with what is still unsent.
void TF_IntegracaoMonitoramentoViagens::SequenciaViagemRavex(int idApi) {
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    if (!localizarViagemFaturadaIdentificador(QStringLiteral("localizarViagemFaturadaIdentificador"), idApi))
        return;
    // Here the text "0" marks a trip the provider does not know yet, whereas deliveries and
    // invoices are marked by an empty id.
    if (Valor(*Q_ViagemFaturada, "id_monitoramento") == u"0") {
        if (!enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), idApi))
            return;
    } else {
        exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), CorMonitoramentoDestaque());
    }
    if (vErro)
        return;
    // Opened again so that the deliveries are read with the ids the trip stage stored; the invoice
    // stage does the same after the deliveries.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
        const QString pedido = Valor(*Q_Entregas, "sequencial_pedido");
        vSequencialPedido = Q_Entregas->FieldByName(QStringLiteral("sequencial_pedido")).AsChave();
        exibirLog(QStringLiteral("Localizando Entrega: ") + pedido, kCorMonitoramentoProgresso);
        if (!localizarEntrega(QStringLiteral("localizarEntrega"), idApi))
            return;
        exibirLog(QStringLiteral("Enviando Entrega"), kCorMonitoramentoProgresso);
        // An empty provider id means the delivery is still to be sent. With an id such as "812"
        // the row only gets the highlighted line and the loop moves on.
        if (Valor(*Q_Entregas, "id_entrega_monitoramento").isEmpty() && !vErro) {
            exibirLog(QStringLiteral("Entrega do pedido: ") + pedido, kCorMonitoramentoProgresso);
            if (!enviarEntrega(QStringLiteral("enviarEntregas"), idApi))
                return;
        } else {
            // A delivery without a valid order key gets the shorter text, since there is no order
            // number to show.
            exibirLog(!vSequencialPedido.valida() ? QStringLiteral("Entrega já está integrado com Ravex")
                                                  : QStringLiteral("Entrega do pedido: ") + pedido +
                                                        QStringLiteral(" já está integrado com Ravex"),
                      CorMonitoramentoDestaque());
        }
    }
    if (vErro)
        return;
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Enviando Notas Fiscais"), kCorMonitoramentoProgresso);
    for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
        const QString nota = QStringLiteral("Nota Fiscal Documento: ") + Valor(*Q_NotasFiscais, "numero") +
                             QStringLiteral(" Série: ") + Valor(*Q_NotasFiscais, "serie");
        // Must be set before the calls below, as EnviaItensNotaRavex picks the invoice's items by
        // this key.
        vSequencialNota = Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal")).AsChave();
        if (Valor(*Q_NotasFiscais, "id_monitoramento_nota").isEmpty()) {
            exibirLog(nota, kCorMonitoramentoProgresso);
            if (!enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), idApi))
                return;
            // The check for pending items is meant for invoices the provider already had, whose
            // items may have been left behind by an interrupted run.
            continue;
        }
        exibirLog(nota + QStringLiteral(" já está integrado com Ravex"), CorMonitoramentoDestaque());
        if (!EnviaItensNotaRavex(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"),
                                 idApi))
            return;
    }
    // Reached only when no step returned false, which includes a manifest with no invoices at all.
    exibirLog(QStringLiteral("Notas Fiscal Concluída"), kCorMonitoramentoSucesso);
}

void TF_IntegracaoMonitoramentoViagens::SequenciaVeiculoRavex(int idApi) {
    AbreVeiculoRavex(vCodigoEquipamento);
    // The type goes first, and only when it has no provider id yet; if sending it fails, the
    // vehicle is not attempted.
    if (Valor(*Q_TipoVeiculo, "id_integracao_ravex").isEmpty() &&
        !enviarTipoVeiculo(QStringLiteral("enviarTipoVeiculo"), idApi))
        return;
    // Read again so that the vehicle's data include the type id just stored.
    AbreVeiculoRavex(vCodigoEquipamento);
    // Cleared so that a carrier found for an earlier vehicle does not count for this one. It also
    // stays false when the vehicle has no cnpj_cpf, as the search is then skipped.
    vExisteTransportadora = false;
    if (!Valor(*Q_Veiculo, "cnpj_cpf").isEmpty()) {
        if (!localizarTransportadora(QStringLiteral("localizarTransportadora"), idApi))
            return;
        if (!vExisteTransportadora)
            exibirLog(QStringLiteral("Transportadora não localizada"), CorMonitoramentoDestaque());
    }
    if (!vExisteTransportadora && Valor(*Q_Veiculo, "equipamentoid").isEmpty())
        enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), idApi);
}

} // namespace integrations
