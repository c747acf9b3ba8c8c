#pragma once
// The cancellation of the company's own electronic documents without a screen: what the reason
// dialog hands back, the default justification, the check of a document listed by a manifest
// still in force, the NF-e's database cancellation (run inside the caller's transaction, which
// also holds the manager's cancellation) and the reading of the manager's cancel reply.

#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace edocs {

// The reason dialog's answer (dadosCancelamento): the justification typed, the reason ("D" the
// customer gave the sale up, "N" invoiced again), the reprint flag, the physical reception and the
// destination sales order (below 1: none), and whether the user confirmed the cancellation.
struct DadosCancelamento {
    QString justificativa;
    QString motivo = QStringLiteral("D");
    int reimprime = 0;
    int id_recepcao_produto = 0;
    int sequencial_pedido_destino = 0;
    bool cancelamento_nota = false;
};

// The justification a cancellation uses when none was typed.
inline const QString kJustificativaPadrao = QStringLiteral("Erro na Digitação da Nota Fiscal");

// The typed justification; when it is blank, the document's stored one, or kJustificativaPadrao
// when that is Null.
QString justificativaCancelamento(const QString& digitada, const QVariant& gravada);

// A reception or destination order handed to the database: Null when both the dialog's value and
// the selected document's are below 1; otherwise the document's own with several documents read
// by the label reader, else the dialog's.
QVariant valorDoCancelamento(int doDialogo, int doDocumento, bool variosDocumentosComLeitor);

// The state description of a manifest (MDF-e) in a state other than 'D' and 'C' that lists the
// document (an NF-e by id_nota_fiscal, or a CT-e by id_cte; the other id 0); empty when none does.
QString mdfeVinculado(core::Chave id_cte, core::Chave id_nota_fiscal);

// The NF-e's database cancellation on the default connection, inside the caller's transaction
// (nothing is committed here): the session user, then the package with the NF-e id, the reprint
// flag, the justification, the date and time, the reason, the reception and the destination order.
// A database error is raised with the database's own text.
void cancelarNFeBanco(core::Chave id_nota_fiscal, const QDateTime& data, const QString& justificativa,
                      const DadosCancelamento& dados, const QVariant& recepcao,
                      const QVariant& pedidoDestino);

// The result message of a cancel reply: what follows its first two fields.
QString mensagemDoCancelamento(const QString& retorno, const QString& delimitador);

// The state word of an NFS-e consult line (protocol, integration id, reason, state, ...), in upper
// case; empty when the line has no such field.
QString situacaoDaLinhaNFSe(const QString& linha, const QString& delimitador);

} // namespace edocs
