#pragma once
// The supplier's bank account or PIX key written from a payment modality row, without a screen.
// The stored routine xelpa_mat.atualiza_conta_fornecedor does the write: it checks the login user's
// right (xelpa_rh.funcionario.permite_alterar_conta_fornecedor), keeps agency and account as the
// texts typed (leading zeros included) and records the old and new values in xelpa.log_xelpa.

#include <QString>
#include <QVariant>

namespace banking {

struct ContaFornecedor {
    QVariant codigoFornecedor;
    // The PIX write (key type and key) instead of the bank-account write.
    bool pix = false;
    QVariant banco;
    QString agencia;
    QString digitoAgencia;
    QString conta;
    QString digitoConta;
    QString tipoChave;
    QString chavePix;
};

// The PIX write is for a PIX transfer or QR code ("45", "47") paid by bank 341, 237, 41 or 637.
bool EscritaPixFornecedor(int bancoModalidade, const QString& modalidade);

// Writes and commits in one unit of work; the number of supplier rows changed (0: nothing differed
// or no such supplier). Raises the database's refusal (a user without the right) with nothing written.
int AtualizaContaFornecedor(const ContaFornecedor& dados);

} // namespace banking
