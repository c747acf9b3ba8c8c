#pragma once
// The messages of the SOAP trip services: a record of named, typed fields in the order of the
// service's schema, each either set or left unset; a list field holds records. One record is
// written on the wire by EscreveCampos and, for the trip service's record copies, by its own
// serializer (U_IntegracaoMonitoramento.h).

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <initializer_list>
#include <pugixml.hpp>

namespace viagemsoap {

// A nested record (Registro) is held as the one entry of `itens`.
enum class TipoCampo { Texto, Inteiro, Booleano, DataHora, Decimal, Lista, Registro };

struct Registro;

struct Campo {
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    bool preenchido = false;
    QString texto;
    qint64 inteiro = 0;
    bool booleano = false;
    QDateTime dataHora; // the stored wall time
    core::Decimal decimal;
    QList<Registro> itens;
};

// A field of a message type: its name and type, in the schema's order.
struct DefinicaoCampo {
    const char* nome;
    TipoCampo tipo;
};

struct Registro {
    // A record of the type with every field of the definition, in order, left unset.
    Registro(QString tipo, std::initializer_list<DefinicaoCampo> definicao);

    // Each sets the field of the name (a name the type lacks raises core::Exception).
    Registro& Texto(const QString& nome, const QString& valor);
    Registro& Inteiro(const QString& nome, qint64 valor);
    Registro& Booleano(const QString& nome, bool valor);
    // An invalid date-time leaves the field unset.
    Registro& DataHora(const QString& nome, const QDateTime& valor);
    Registro& Decimal(const QString& nome, const core::Decimal& valor);
    Registro& Lista(const QString& nome, QList<Registro> itens);
    Registro& Filho(const QString& nome, Registro valor);

    // The field of the name; null when the type has none.
    const Campo* Busca(const QString& nome) const;

    QString tipo;
    QList<Campo> campos;

private:
    Campo& campo(const QString& nome);
};

// The text of a failure: the message of our own exceptions, what() of any other.
QString TextoDaFalha(const std::exception& e);

// The shortest text of a decimal, with "." ("1234.5", "0").
QString TextoDecimal(const core::Decimal& valor);

// Appends under `no` one element per field that is set, in order, in the namespace of `no`: texts
// as they are, integers in decimal digits, Booleans "true"/"false", date-times as stored, without
// a zone ("2026-03-05T08:00:00"), decimals by TextoDecimal; a list is an element holding one
// element per entry, named after the entry's type, and a nested record an element named after the
// field holding its fields. A field left unset is not written.
void EscreveCampos(pugi::xml_node no, const Registro& registro);

} // namespace viagemsoap
