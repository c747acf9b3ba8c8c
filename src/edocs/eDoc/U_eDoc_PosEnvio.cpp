// The follow-ups after an NF-e send: the customers' expedition files are e-mailed, the slips are issued (or
// handed to the registration road) and, on the load page, the carriers are told. The rules are headless
// (edocs/expedicao); this source hands them the console's selection and log.

#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "banking/boleto/U_EdocImpressaoBoleto.h"
#include "edocs/expedicao/BoletosNotas.h"
#include "edocs/expedicao/EmailTransportadora.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <memory>

namespace edocs {

using interno::texto;

namespace {

// The console's side of the slip follow-up: the slip worker form for the classic run, the
// registration road for the accounts that register their slips.
class ViasBoletoConsole : public expedicao::ViasBoleto {
public:
    explicit ViasBoletoConsole(TF_eDoc& console)
        : m_console(console) {}

    bool EmitirBoletos(expedicao::OperacaoBoleto operacao, core::Chave codigoEmpresa) override {
        auto form = std::make_unique<boleto::TF_eDocImpressaoBoleto>(&m_console);
        form->Empresa = codigoEmpresa;
        form->SetEnviaBoletoApenasSeNaoExistir(1);
        return form->GerenciarGeracaoBoleto(operacao == expedicao::OperacaoBoleto::Reenviar
                                                ? boleto::TOperacaoBoleto::opReenviar
                                                : boleto::TOperacaoBoleto::opEnviar,
                                            true, false);
    }
    void RegistrarBoletos() override { m_console.RegistrarBoletosPlugBoleto(); }
    void AvisaSemHomologacao(core::Chave conta, core::Chave especie) override {
        AvisaContaSemHomologacao(conta, especie);
    }

private:
    TF_eDoc& m_console;
};

core::Chave chave(const db::DataSet& q, const char* campo) {
    return q.FieldByName(QString::fromLatin1(campo)).AsChave();
}

} // namespace

expedicao::Log interno::LogExpedicao(TF_eDoc& console) {
    return [&console](const QString& linha, expedicao::CorLog cor) {
        console.exibirLog(linha, cor == expedicao::CorLog::Vermelho ? kCorFalha
                                 : cor == expedicao::CorLog::Verde  ? kCorSucesso
                                                                    : kCorProgresso);
    };
}

void interno::AvisaContaSemHomologacao(core::Chave conta, core::Chave especie) {
    ui::MessageDlg(
        QStringLiteral("Conta Corrente %1 sem Homologação de Boleto para a Espécie de Cobrança %2!")
            .arg(conta.texto(), especie.texto()),
        ui::mtWarning, ui::mbOK);
}

void TF_eDoc::posEnvioNFe(db::DataSet& notas) {
    if (!notas.Active())
        return;
    // The selection is read again: the send changed its states, numbers and keys (the page's
    // list is read again by the re-marking that follows).
    notas.Close();
    notas.Open();
    enviarArquivoExpedicaoEmail(notas);
    verificarGeracaoBoletos(notas);
    if (PageControl1->currentWidget() == TabSheetRomaneio)
        EnviarEmailTransportadora(notas);
}

void TF_eDoc::enviarArquivoExpedicaoEmail(db::DataSet& notas) {
    std::vector<expedicao::NotaExpedicao> lista;
    const QString pedido = Q_Romaneio && Q_Romaneio->Active() && !Q_Romaneio->IsEmpty() &&
                                   Q_Romaneio->FindField(QStringLiteral("NUMERO_PEDIDO"))
                               ? Q_Romaneio->FieldByName(QStringLiteral("NUMERO_PEDIDO")).AsString()
                               : QString();
    for (notas.First(); !notas.Eof(); notas.Next())
        lista.push_back({chave(notas, "ID_NOTA_FISCAL"), chave(notas, "ID_ENTIDADE_DEST"),
                         chave(notas, "CODIGO_EMPRESA"), texto(notas, "NUMERO_DOCUMENTO"),
                         texto(notas, "NOME_DEST"), pedido});
    expedicao::EnvioArquivoExpedicao(LogExpedicao(*this)).EnviarArquivoExpedicaoEmail(lista);
}

void TF_eDoc::verificarGeracaoBoletos(db::DataSet& notas) {
    std::vector<expedicao::NotaBoleto> lista;
    for (notas.First(); !notas.Eof(); notas.Next())
        lista.push_back({chave(notas, "ID_NOTA_FISCAL"), texto(notas, "SITUACAO")});
    ViasBoletoConsole vias(*this);
    expedicao::BoletosNotas(vias, LogExpedicao(*this)).VerificarGeracaoBoletos(lista);
}

void TF_eDoc::EnviarEmailTransportadora(db::DataSet& notas) {
    std::vector<expedicao::NotaSelecionada> lista;
    for (notas.First(); !notas.Eof(); notas.Next())
        lista.push_back(
            {chave(notas, "ID_NOTA_FISCAL"), texto(notas, "SITUACAO"), chave(notas, "CODIGO_EMPRESA")});
    try {
        expedicao::EnviarEmailTransportadora(lista, LogExpedicao(*this));
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), kCorFalha);
    }
}

} // namespace edocs
