#pragma once
// The importer's side functions that the entry category switches on, without a screen: the
// occurrence reports of returned goods, the cattle purchase orders, the expense contract with the
// instalment it pays, and the entry-category search. Each search goes through the importer's search
// dialog (GradeItensXml::escolhe; on the batch road nothing is chosen); a refusal is the road's
// (`contexto`: shown and ended silently on screen, raised on the batch road). The screen shows the
// state kept here. What it reads of the import comes through its port (the company, the party's
// supplier and entity), the rows it fills are the caller's (`LinhasImportacaoXml`).

#include "framework/Perguntador.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QDate>
#include <QString>
#include <optional>

namespace xml_import {

// The expense contract and its instalment as the contract group shows them.
struct ContratoXml {
    QString contrato;  // edtContrato
    QString descricao; // txtContrato
    QString parcela;   // edtParcela
    QString valor;     // txtValor, ",0.00"
    QDate vencimento;  // edtDataVencimento
};

class LateraisImportacaoXml {
public:
    // The searches open through `itens` (its `escolhe`); the rules ask, tell and refuse through
    // `contexto`, the road the importer's caller handed it.
    LateraisImportacaoXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas,
                          GradeItensXml& itens, const xelpa::ContextoRegras& contexto);

    // Occurrence reports: the issuer's customer, a report of that customer (or of its head office)
    // chosen, its first item appended to RxMemoryBO.
    void btnAdicionaBOClick();
    // Cattle purchase orders: one chosen and appended to RxMemoryOcAnimais.
    void btnAdicionaOcAnimaisClick();
    // "Confirma exclusão do registro selecionado?" and the current row deleted on Yes.
    void btnExcluiBOClick();
    void btnExcluiOcAnimaisClick();

    // The expense contract of the supplier and the instalment it pays.
    void btnContratoClick();
    void edtContratoExit();
    void btnParcelaClick();
    void edtParcelaExit();
    // The instalment's due date against the entry date, when the category asks for a contract.
    void edtDataVencimentoExit(const QDate& dataEntrada, bool contratoDespesa);
    ContratoXml contrato;
    QString NumeroTitulo;
    core::Chave SeqTituloPagar;
    // The contract and its instalment emptied (the category's data cleared).
    void Limpa();
    // The statements of the searches (the tests and the screen read them).
    static PesquisaXml PesquisaContratos(core::Chave fornecedor);
    static PesquisaXml PesquisaParcelas(core::Chave contrato);

    // The entry categories, by description; the chosen code, nothing when none was chosen.
    std::optional<QString> b_PesquisaClick();

    core::Chave ClienteBOCodigo;
    QString ClienteBOCnpj;

private:
    QString escolhe(const PesquisaXml& p);
    void limpaContrato();
    // The typed contract as a key; 0 when it is empty or no whole number.
    core::Chave numeroContrato() const;

    // The party's supplier code; 0 when there is none.
    core::Chave fornecedor() const;

    const PortaImportacao& m_importacao;
    LinhasImportacaoXml& m_linhas;
    GradeItensXml& m_itens;
    const xelpa::ContextoRegras& m_contexto;
};

} // namespace xml_import
