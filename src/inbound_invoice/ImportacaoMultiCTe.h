#pragma once
// The Multi CT-e batch without a screen: one freight document of the carrier platform (a row of
// XELPA_VEN.ITEM_MULTICTE or, for complementary freight, XELPA_VEN.MULTICTE_COMPLEMENTAR) turned
// into an inbound invoice through the newest importer, which the register reaches through its port
// (PortaDoImportador().importaMultiCte). Nothing is ever shown: every configuration gap, refusal
// and failure is written into the row's log (CTE_LOG_ERROS), which is cleared first.
//
// Each row is its own unit of work: a failure before the save's commit leaves no invoice row, and
// the next row runs as if nothing had happened. A close that fails after the commit leaves the
// invoice saved and open, its log saying "Multi CTe importado com inconsistências." and why, so the
// clerk finishes it in the editor ("Posicionar na Inconsistência").

#include "platform/core/Chave.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class DataSet;
}

namespace xelpa {

// A row of the register's Multi CT-e list (Q_MultiCTE), as the batch needs it.
struct LinhaMultiCte {
    QString tipo;      // TIPO: "MultiCTe", or "MultiCTe Complementar" for complementary freight
    core::Chave id;    // ID_ITEM_MULTICTE (a complementary row's ID_MULTICTE_COMPLEMENTAR)
    QString protocolo; // PROTOCOLO_INTEGRACAO, the key of the row's log
    QString chave;     // CTE_CHAVE_ACESSO
    QDate emissao;     // CTE_DATA_EMISSAO

    bool Complementar() const;
    // The current row of the list.
    static LinhaMultiCte Da(const db::DataSet& lista);
};

// The company's Multi CT-e parameters (Q_ParametroMultiCte): XELPA_VEN.PARAMETROS of the company,
// else of a company it is a branch of; the account of the company's chart or its head office's.
struct ParametroMultiCte {
    bool existe = false;
    core::Chave categoria;             // MULTICTE_CATEGORIA
    core::Chave categoriaComplementar; // MULTICTE_COMP_CATEGORIA
    core::Chave contaContabil;         // MULTICTE_CONTA_CONTABIL
    core::Chave objetoCusto;           // MULTICTE_OBJETO_CUSTO
    QString descricaoConta;           // DESCR_CONTA_CONTABIL_MC
    bool possuiCentroCusto = false;   // POSSUI_CENTRO_CUSTO
    QString conta;                    // CONTA, the account's number
    QString descricaoObjetoCusto;     // DESCR_OBJETO_CUSTO_MC

    static ParametroMultiCte Le(core::Chave empresa);
};

class ImportacaoMultiCTe {
public:
    // The row imported as an invoice of `empresa`; the outcome is in the row's log (empty after a
    // success). Returns the new invoice's key, 0 when the row was not imported. Raises only when the
    // log itself cannot be written.
    core::Chave Importa(core::Chave empresa, const LinhaMultiCte& linha);

    // The row's log: CTE_LOG_ERROS of the table of its kind, by its integration protocol, in a unit
    // of work of its own; an empty text is stored as Null.
    static void GravaLogErroMultiCTE(const LinhaMultiCte& linha, const QString& mensagem);

    // The category of the row being imported.
    core::Chave id_categoria_MultiCTe;

private:
    core::Chave ImportaMultiCTe(core::Chave empresa, const LinhaMultiCte& linha, const ParametroMultiCte& p);
};

} // namespace xelpa
