#pragma once
// The test database's titles, account and invoice for the registration client, its datasets (the
// slip parameters and the bank observation, as the console opens them) and a stand-in service.

#include "banking/boleto/RegistroBoleto.h"

#include "framework/Perguntador.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/PlugBoletoFalso.h"
#include "support/Textos.h"

#include <memory>

namespace registro {

// Keeps every warning and message with its type.
class PerguntadorGravado : public xelpa::Perguntador {
public:
    bool Pergunta(const QString&, ui::MsgDlgType) override { return false; }
    void Avisa(const QString& texto, ui::MsgDlgType tipo) override {
        avisos << texto;
        tipos << tipo;
    }
    QStringList avisos;
    QList<ui::MsgDlgType> tipos;
};

class RegistroTest : public testsupport::DbTest {
protected:
    void SetUp() override;

    // The client on the stand-in with short waits.
    boleto::ClientePlugBoleto Cliente() const;
    // The slip parameters of titles 990101 and 990102, in that order.
    std::unique_ptr<db::Query> Titulos();
    // The observation of the current title's account (reopened for each title).
    std::unique_ptr<db::Query> Observacao(db::DataSet& titulos);
    // The titles chosen for slips, with their service ids (990103, which the PDF tests add, has none).
    std::unique_ptr<db::Query> Solicitados();

    boleto::LogPlugBoleto Log() {
        return [this](const QString& t, const QColor& c) {
            log << (c == QColor(Qt::red) ? "red: " : c == QColor(Qt::darkGreen) ? "green: " : "other: ") + t;
        };
    }

    testsupport::PlugBoletoFalso peer;
    PerguntadorGravado perguntador;
    QStringList log;
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
};

} // namespace registro
