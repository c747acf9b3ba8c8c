#pragma once
// What an import's part services (the purchase orders, the cost distribution, the side functions)
// read of the import they serve, at the moment they read it: the company, the entry category, the
// issuer's tax id and the party the header load found. The importer of each generation gives one
// over its own state (`Porta()`); a service takes it with the working rows, the road's context and
// the services it calls, and holds no importer.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "xml_import/newest/ParteXml.h"

#include <QString>
#include <QVariant>

namespace xml_import {

class PortaImportacao {
public:
    virtual ~PortaImportacao() = default;
    // The company the invoice enters.
    virtual core::Chave Empresa() const = 0;
    // The entry category; 0 while none is chosen.
    virtual core::Chave Categoria() const = 0;
    // The issuer's tax id as the document gives it.
    virtual QString CnpjEmitente() const = 0;
    // The issuing party: its supplier code (0 when it is no supplier) and its entity among the rest.
    virtual ParteXml Parte() const = 0;
};

// A key a control, a search or a caller holds in a variant or a text (Null, empty or no whole
// number: 0).
inline core::Chave ChaveDoCampo(const QVariant& valor) {
    return core::Chave(valor.toLongLong());
}

// A key bound where a statement takes it as a numeric: the exact decimal of its whole number.
inline QVariant ChaveComoNumero(core::Chave chave) {
    return QVariant::fromValue(core::Decimal(chave.valor()));
}

// The port over an importer's own state, either generation's: read when asked. `Porta` may be a
// wider port of the same import, whose further reads the importer adds.
template <class Importador, class Porta = PortaImportacao> class PortaDoImportador : public Porta {
public:
    explicit PortaDoImportador(const Importador& importador)
        : m_imp(importador) {}
    core::Chave Empresa() const override { return m_imp.CodigoEmpresa; }
    core::Chave Categoria() const override { return m_imp.FSeqCategoriaEntrada; }
    QString CnpjEmitente() const override { return m_imp.CNPJEmitente; }
    ParteXml Parte() const override { return m_imp.Parte(); }

protected:
    const Importador& m_imp;
};

} // namespace xml_import
