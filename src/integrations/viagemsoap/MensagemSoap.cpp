/*
 * Builds records whose fields are fixed at construction and turns them into XML. The setters find
 * their field through campo(), which marks it as set, and return the record so that calls can be
 * chained. EscreveCampos then walks the fields in definition order, skips the unset ones and
 * descends into nested records. Each setter fills only the member of its own type and the writer
 * picks the member by the declared type, so the two must agree.
 */
#include "integrations/viagemsoap/MensagemSoap.h"

#include "platform/core/Exception.h"
#include "platform/net/Soap.h"

namespace viagemsoap {

Registro::Registro(QString tipo_, std::initializer_list<DefinicaoCampo> definicao)
    : tipo(std::move(tipo_)) {
    campos.reserve(static_cast<qsizetype>(definicao.size()));
    for (const DefinicaoCampo& d : definicao) {
        Campo c;
        c.nome = QString::fromLatin1(d.nome);
        c.tipo = d.tipo;
        campos.append(std::move(c));
    }
}

Campo& Registro::campo(const QString& nome) {
    for (Campo& c : campos)
        if (c.nome == nome) {
            // Marked before the caller stores the value, so even an empty text, a zero or an empty
            // list counts as set.
            c.preenchido = true;
            return c;
        }
    throw core::Exception(QStringLiteral("O tipo %1 não tem o campo %2.").arg(tipo, nome));
}

Registro& Registro::Texto(const QString& nome, const QString& valor) {
    campo(nome).texto = valor;
    return *this;
}

Registro& Registro::Inteiro(const QString& nome, qint64 valor) {
    campo(nome).inteiro = valor;
    return *this;
}

Registro& Registro::Booleano(const QString& nome, bool valor) {
    campo(nome).booleano = valor;
    return *this;
}

Registro& Registro::DataHora(const QString& nome, const QDateTime& valor) {
    Campo& c = campo(nome);
    c.dataHora = valor;
    // Overrides the mark campo() has just made; an invalid value thus also unsets a field that was
    // set earlier.
    c.preenchido = valor.isValid();
    return *this;
}

Registro& Registro::Decimal(const QString& nome, const core::Decimal& valor) {
    campo(nome).decimal = valor;
    return *this;
}

Registro& Registro::Lista(const QString& nome, QList<Registro> itens) {
    campo(nome).itens = std::move(itens);
    return *this;
}

Registro& Registro::Filho(const QString& nome, Registro valor) {
    // Replaces the whole list, so a second call leaves one child and not two.
    campo(nome).itens = {std::move(valor)};
    return *this;
}

const Campo* Registro::Busca(const QString& nome) const {
    for (const Campo& c : campos)
        if (c.nome == nome)
            return &c;
    return nullptr;
}

QString TextoDaFalha(const std::exception& e) {
    const auto* nosso = dynamic_cast<const core::Exception*>(&e);
    return nosso ? nosso->Message() : QString::fromUtf8(e.what());
}

QString TextoDecimal(const core::Decimal& valor) {
    return valor.Normalized().ToString();
}

void EscreveCampos(pugi::xml_node no, const Registro& registro) {
    for (const Campo& c : registro.campos) {
        // An omitted element and an empty one differ: a set but empty list still gets its element.
        if (!c.preenchido)
            continue;
        const QByteArray nome = c.nome.toUtf8();
        switch (c.tipo) {
        case TipoCampo::Texto:
            net::AppendText(no, nome.constData(), c.texto);
            break;
        case TipoCampo::Inteiro:
            net::AppendText(no, nome.constData(), QString::number(c.inteiro));
            break;
        case TipoCampo::Booleano:
            net::AppendText(no, nome.constData(),
                            c.booleano ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case TipoCampo::DataHora:
            net::AppendText(no, nome.constData(), c.dataHora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            break;
        case TipoCampo::Decimal:
            net::AppendText(no, nome.constData(), TextoDecimal(c.decimal));
            break;
        case TipoCampo::Registro:
            // If no child is held, the fallback record without fields yields an empty element.
            EscreveCampos(no.append_child(nome.constData()), c.itens.value(0, Registro(QString(), {})));
            break;
        // The braces give the variable its own scope within the switch.
        case TipoCampo::Lista: {
            pugi::xml_node lista = no.append_child(nome.constData());
            for (const Registro& item : c.itens)
                EscreveCampos(lista.append_child(item.tipo.toUtf8().constData()), item);
            break;
        }
        }
    }
}

} // namespace viagemsoap
