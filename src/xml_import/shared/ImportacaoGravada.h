#pragma once
// What an import save reads and writes of its importer, whichever generation's: the working
// datasets, the document's header as read (an immutable value), the parties, the entry category,
// the listed purchase orders and the messages. The save's writers (GravacaoImportacaoXml,
// GravacaoItensXml) work on this view, so the newest importer and the older generations share them;
// a generation's own rules are the save's `RegrasGravacao`.
//
// The view holds references to the importer's own members, so it always reads what the importer
// holds now; it lives no longer than the importer. A dataset a generation does not have is null.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/ParteXml.h"
#include "xml_import/reading/CabecalhoXml.h"
#include "xml_import/reading/ItensXml.h"
#include "xml_import/shared/FonteMapeamento.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace db {
class MemDataSet;
}

namespace xml_import {

class DocumentoXml;
class ImportadorAnterior;
class ImportadorXml;

class ImportacaoGravada {
public:
    explicit ImportacaoGravada(ImportadorXml& importador);
    explicit ImportacaoGravada(ImportadorAnterior& importador);

    // The working datasets.
    db::MemDataSet &RxMemoryData, &RxMTitulos, &RxMDistribuicaoCusto, &RxMemoryDocRelacionados,
        &RxMemoryOrdemCompra;
    // The newest importer's side groups; null in the older generations.
    db::MemDataSet *RxMemoryBO, *RxMemoryOcAnimais;

    // The road the importer's caller handed its rules (the asker, the batch road).
    const xelpa::ContextoRegras& contexto;
    const QByteArray& XMLDocument1;
    const DocumentoXml* Documento() const { return m_documento(); }
    const QString& vTipoDocumentoXML; // "NFe" or "CTe"

    // Caller's values and the parties.
    const core::Chave& CodigoEmpresa;
    // The party the importer's header load found (its entity, supplier code and state); the save
    // sets the supplier code it resolved through `DefineFornecedor`, which the importer follows.
    const ParteXml& Parte() const { return m_parte; }
    void DefineFornecedor(core::Chave codigo) { m_defineFornecedor(codigo); }
    // The payables' supplier the newest importer compares with: the header load's, not the save's.
    const core::Chave& fornecedorDaCarga;
    // The entry category; set through `DefineCategoria`, which the importer follows.
    core::Chave FSeqCategoriaEntrada() const { return m_categoria(); }
    void DefineCategoria(core::Chave categoria) { m_defineCategoria(categoria); }

    // The company's state.
    const QString& UfDestinatario;
    // The document's header as the importer read it: its key, number, totals and transport.
    const CabecalhoXml& Cabecalho() const { return m_cabecalho(); }
    // The document's items as the importer read them, by its generation's readers.
    const std::vector<ItemXml>& ItensLidos() const { return m_itensLidos(); }

    // What the category exit decided.
    const bool& vImpostoEntradaAutomatico;
    const int& vRealizaApontamentoRetornoNotaRemessa;
    // The category's INFORMAR_QTDE_AUX_MOV_ESTOQUE (the older generations' purchase quantity).
    const double& calcula_qtd;

    // The listed purchase orders: whether any is listed, and the value of :chave_ordens after their
    // lines were written to the IN-list (CondicaoOrdemListada reads them).
    bool TemOrdens() const { return m_temOrdens(); }
    QVariantMap ValorChaveOrdens() const { return m_valorChaveOrdens(); }

    // The remembered mappings the newest importer's mapping read for the category `categoria`; null
    // when none were read for it (the older generations: every mapping is written).
    const RespostaDepara* DeparaLido(core::Chave categoria) const {
        return m_deparaLido ? m_deparaLido(categoria) : nullptr;
    }

    // Every message of the save goes to the importer's asker: without a screen a refusal raises its
    // own text and a notice is dropped.
    xelpa::Perguntador& Perguntas() const { return contexto.Perguntas(); }
    [[noreturn]] void recusa(const QString& mensagem, const QString& titulo) const {
        contexto.Recusa(mensagem, titulo);
    }
    [[noreturn]] void recusa(const QString& mensagem, ui::MsgDlgType tipo) const {
        contexto.Recusa(mensagem, tipo);
    }
    // A question; No without a screen. Only the newest importer asks.
    bool pergunta(const QString& texto) const { return m_pergunta ? m_pergunta(texto) : false; }

private:
    // What a generation holds under its own name or not at all.
    struct Proprios {
        db::MemDataSet *RxMemoryBO, *RxMemoryOcAnimais;
        const QString& vTipoDocumentoXML;
        const core::Chave& fornecedorDaCarga;
        const QString& UfDestinatario;
        const bool& vImpostoEntradaAutomatico;
        const int& vRealizaApontamentoRetornoNotaRemessa;
    };
    // The members both generations hold under the same names.
    template <typename Importador> ImportacaoGravada(Importador& i, const Proprios& p);

    const ParteXml& m_parte;
    std::function<void(core::Chave)> m_defineFornecedor;
    std::function<const DocumentoXml*()> m_documento;
    std::function<const CabecalhoXml&()> m_cabecalho;
    std::function<const std::vector<ItemXml>&()> m_itensLidos;
    std::function<core::Chave()> m_categoria;
    std::function<void(core::Chave)> m_defineCategoria;
    std::function<bool()> m_temOrdens;
    std::function<QVariantMap()> m_valorChaveOrdens;
    std::function<bool(const QString&)> m_pergunta;
    std::function<const RespostaDepara*(core::Chave)> m_deparaLido;
};

} // namespace xml_import
