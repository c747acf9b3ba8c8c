#pragma once
// The first importer generation's save ("Gravar" of TF_Nota_Entrada_DE_PARA_Produtos), without a
// screen: an NF-e 2.00 or CT-e 1.04 bound in an ImportadorAnterior of the first generation becomes
// one inbound invoice, left open for the editor.
//
// Every check runs before anything is written: the insert right, the dates and the category, each
// "Para" code of the grid, the payables against the items (in cents), the party (a supplier, or the
// customer of a return) and its entity active, the payables' suppliers active, the items' quantity,
// warehouse and unit. A refusal shows its message and ends the save silently (on the batch road it
// raises its text). Then one unit of work writes the invoice row, the supplier's product codes (none
// for a return), the unit conversions and the category's remembered codes, one item per own material
// with its credits, the CT-e freight parameters, the cost rows of the direct-application items from
// the listed orders, the order deliveries, the payables with their cost and approval, the tax rows and
// the referenced documents (DocumentosReferenciadosAnterior); it joins a caller's transaction as a savepoint.
// The item steps are the newest importer's writers (GravacaoItensXml) under this generation's rules.
//
// After the commit: the XML stored whole, the success told, the screen's hand-over (`aposGravar`)
// and the items' unit cost refreshed when an item takes a credit.

#include "xml_import/shared/GravacaoImportacaoXml.h"
#include "xml_import/shared/GravacaoItensXml.h"

#include <functional>
#include <memory>

namespace xml_import {

class ImportadorAnterior;

class GravacaoGeracao1 {
public:
    explicit GravacaoGeracao1(ImportadorAnterior& importador);
    ~GravacaoGeracao1();

    // This generation's rules in the shared writers.
    static RegrasGravacao Regras();

    // The whole save; the new invoice's key, returned only after the commit (the caller's, when it
    // began a transaction) and what follows it.
    core::Chave B_GravaClick(const TelaGravacao& tela);

    // The bound document's text stored with the invoice, whatever its length.
    void gravaXMLNotaEntrada(core::Chave nota);
    // The screen: focus after a refusal; after the commit and the messages, the fetch dialog's key
    // cleared and the screen closed.
    std::function<void(const QString& controle)> foca;
    std::function<void()> aposGravar;

    // The item steps of the last save that passed its checks; null before.
    const GravacaoItensXml* Itens() const { return m_itens.get(); }

private:
    void verifica(const TelaGravacao& tela);
    void verificaParas();
    void verificaTitulos();
    void resolveParte();
    void verificaFornecedoresTitulos();
    std::vector<CustoGravacao> custosDasOrdens() const;
    core::Chave insereNotaEntrada(const TelaGravacao& tela);
    void para(const QString& mensagem, const QString& titulo, const QString& controle = {});

    ImportadorAnterior& m_imp;
    RegrasGravacao m_regras;
    std::unique_ptr<ImportacaoGravada> m_importacao;
    CategoriaGravacao m_categoria;
    bool m_nfe = true;
    core::Chave m_codigoCliente;
    core::Chave m_idEntidade;
    std::unique_ptr<GravacaoItensXml> m_itens;
};

} // namespace xml_import
