/*
 * Opens the electronic-document console, either through the register's port or directly on a set
 * of documents of the session company. The set openers keep one order: empty an IN-list, query the
 * ids, add them to the list and open a console on it. The console is a local object throughout, so
 * it lives just as long as the call that opened it.
 */
#include "module/PortaEDocNota.h"

#include "edocs/eDoc/U_eDoc.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/PortaEDoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace modulo {

void LigaEDoc() {
    xelpa::DefinePortaEDoc({.gerenciarNFe = [](int idNotaFiscal) {
        // One console per opening, released when it closes.
        edocs::TF_eDoc console;
        console.vIdentificador = edocs::kOrigemNotaEntrada;
        console.gerenciarNFe(idNotaFiscal);
    }});
}

void GerenciaMDFeDaEmpresa() {
    // Emptied before the loop adds ids, so that none of an earlier opening stays in the set. With
    // no closed manifest the list stays empty and the console still opens.
    xelpa::LimpaClausulaIn(16);
    auto q = xelpa::NovaConsulta(QStringLiteral("SELECT M.ID_MDFE FROM XELPA_FIS.MDFE M WHERE "
                                                "M.CODIGO_EMPRESA = :EMPRESA AND M.SITUACAO_FECHAMENTO = 'F' "
                                                "ORDER BY M.NUMERO_MDFE"));
    xelpa::DefineParametros(*q, {{QStringLiteral("EMPRESA"), xelpa::EmpresaAtual()}});
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        xelpa::InsereClausulaIn(16, q->Fields(0).AsFloat());
    edocs::TF_eDoc console;
    // Unlike gerenciarNFSe, this call is handed no key: the 16 used above must stay the key the
    // console works on.
    console.gerenciarMDFe();
}

void GerenciaNFSeDaEmpresa() {
    // The invoices of the company's own outbound invoices with service items.
    constexpr int kChaveNotasServico = 30;
    xelpa::LimpaClausulaIn(kChaveNotasServico);
    auto q = xelpa::NovaConsulta(QStringLiteral("SELECT N.ID_NOTA_FISCAL FROM XELPA_NFE.NOTA_FISCAL N WHERE "
                                                "N.CODIGO_EMPRESA = :EMPRESA AND N.EMITENTE = 0 "
                                                "AND EXISTS (SELECT 1 FROM XELPA_MAT.ITEM_NOTA_SERVICO S "
                                                "WHERE S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA) "
                                                "ORDER BY N.ID_NOTA_FISCAL"));
    xelpa::DefineParametros(*q, {{QStringLiteral("EMPRESA"), xelpa::EmpresaAtual()}});
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        xelpa::InsereClausulaIn(kChaveNotasServico, q->Fields(0).AsFloat());
    edocs::TF_eDoc console;
    console.gerenciarNFSe(kChaveNotasServico);
}

void DesligaEDoc() {
    xelpa::DefinePortaEDoc({});
}

} // namespace modulo
