#pragma once
// The slip issue worker "Detalhe Nota Faturada": a form the document console creates for one slip
// action and never shows. It holds the run's settings and hands the work to the headless run
// (ImpressaoBoleto.h), with the user as the one who is asked and told.

#include "banking/boleto/ImpressaoBoleto.h"
#include "framework/C_Filter.h"
#include "framework/Perguntador.h"
#include "platform/core/Chave.h"

#include "ui_U_EdocImpressaoBoleto.h"

namespace boleto {

class TF_eDocImpressaoBoleto : public xelpa::TFilter, public Ui::TF_eDocImpressaoBoleto {
    Q_OBJECT
public:
    // `console` is what the run sees of the console that creates the worker (null for none).
    explicit TF_eDocImpressaoBoleto(QWidget* parent = nullptr, const ConsoleBoleto* console = nullptr);
    ~TF_eDocImpressaoBoleto() override;

    // Company of the documents; set by the console, not read by the run.
    core::Chave Empresa;

    int EnviaBoletoApenasSeNaoExistir() const { return m_run.EnviaBoletoApenasSeNaoExistir(); }
    void SetEnviaBoletoApenasSeNaoExistir(int valor) { m_run.SetEnviaBoletoApenasSeNaoExistir(valor); }

    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) {
        return m_run.GerenciarGeracaoBoleto(Operacao, Enviar, SomenteLinhaDigitavel);
    }
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel) {
        return m_run.GerarBoleto(Origem, Operacao, OpcaoValor, DataBase, Justificativa, regerar, Enviar,
                                 SomenteLinhaDigitavel);
    }
    QString carregarBoleto(qint64 SequencialTitulo) { return m_run.carregarBoleto(SequencialTitulo); }
    bool ImprimeBoletoGerado(qint64 SequencialTitulo, bool Visualizar) {
        return m_run.ImprimeBoletoGerado(SequencialTitulo, Visualizar);
    }
    bool ImprimeBoletosGerados(const QStringList& Boletos) { return m_run.ImprimeBoletosGerados(Boletos); }
    bool GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, const QString& Caminho, bool Enviar) {
        return m_run.Email().GerarNotificacaoEnvioBoleto(SequencialTitulo, Caminho, Enviar);
    }
    bool GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, bool Enviar) {
        return m_run.Email().GerarNotificacaoEnvioBoleto(SequencialTitulo, Enviar);
    }

    ImpressaoBoleto& Execucao() { return m_run; }

    void b_SairClick();
    // The slips of the invoices of IN-list key 9 straight to the printer, nothing stored.
    void B_ImpressaoLaserClick();

protected:
    void FormShow() override;

private:
    xelpa::PerguntadorTela m_perguntas;
    ImpressaoBoleto m_run;
    int ObservacaoDiasProtesto = 0;
};

extern TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto;

} // namespace boleto
