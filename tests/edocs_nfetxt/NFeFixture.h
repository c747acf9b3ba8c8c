#pragma once
// Inbound supply invoices of the company's own NF-e for the text-file generator, on a copy of the
// demo: fixed keys, numbers and dates, so their texts are the same every day. The generator's
// folder is a temporary one.

#include "edocs/nfetxt/GeradorNFe.h"
#include "support/DemoFixture.h"

#include <QTemporaryDir>

namespace nfetexto {

// Invoice 990001: a company supplier (Curitiba) with a carrier registered as "ISENTO", freight
// by the recipient, weights; items with ICMS 00 / PIS 01 and ICMS 41 / PIS 07.
inline constexpr int kNotaEmpresa = 990001;
// Invoice 990002: a rural producer with her property, no carrier; ICMS 20, PIS 70 (a code the
// layout's tables do not list) and COFINS 99.
inline constexpr int kNotaProdutor = 990002;
// Invoice 990003: a supplier whose postal code has no registered city (the header query has no
// row for it).
inline constexpr int kNotaSemCidade = 990003;

// What a run showed, recorded in place of the screens.
struct Registro : edocs::AcompanhamentoNFe {
    QStringList etapas;
    int avancos = 0;
    int janela = 0;
    QStringList mensagens;
    QList<QStringList> faltantes;
    void Inicia(int quantidade) override { etapas << QStringLiteral("inicia %1").arg(quantidade); }
    void Etapa(edocs::EtapaNFe e) override { etapas << QString::number(int(e)); }
    void MostraJanela() override { ++janela; }
    void Avanca() override { ++avancos; }
    void Informa(const QString& m) override { mensagens << m; }
    void Faltantes(const edocs::TMnota& notas, int linhas) override {
        for (int i = 0; i < linhas; ++i)
            faltantes << QStringList{notas[size_t(i)][0], notas[size_t(i)][1], notas[size_t(i)][2],
                                     notas[size_t(i)][3]};
    }
};

class NFeTextoTest : public registro::DemoTest {
protected:
    void SetUp() override;

    // The invoices of the fixture (and the folder as the company's destination).
    void CriaNotas();
    // The run of `notas` (origin "ES", interactive unless `funcao` says otherwise).
    void Gera(std::initializer_list<int> notas, Registro& registro, int funcao = 1);
    // The run of `notas` of origin `origem` (interactive).
    void Gera(const QString& origem, std::initializer_list<int> notas, Registro& registro);
    // The files of the folder.
    QStringList Arquivos() const;
    QByteArray Conteudo(const QString& arquivo) const;
    // The stored text of an invoice, or Null.
    QString Armazenado(int nota);
    // The stored text of an outbound invoice, or Null.
    QString ArmazenadoSaida(int nota);
    // The company becomes one of agriculture and document `documento` (the key column `coluna` of
    // `tabela`) names its farm 9909 in Cascavel.
    void NaFazenda(const QString& tabela, const QString& coluna, int documento);
    // The recipient's records of a document issued to that farm: its registration and address,
    // no number, "Sem bairro", the city and country of its postal code, its phone.
    void ConfereFazenda(const QStringList& registros);

    QTemporaryDir pasta;
};

// The records of a text, one per carriage return.
inline QStringList Registros(const QString& texto) {
    QStringList r = texto.split(u'\r');
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

// Field `campo` of every record with tag `tag`, in order.
inline QStringList Campos(const QStringList& registros, const QString& tag, int campo) {
    QStringList r;
    for (const QString& linha : registros)
        if (linha.startsWith(tag + u'|'))
            r << linha.section(u'|', campo, campo);
    return r;
}

// The golden file's bytes (tests/data/edocs_nfetxt); with XELPA_GRAVA_GOLDEN set, `atual` is written
// there first.
QByteArray Golden(const QString& nome, const QByteArray& atual);

} // namespace nfetexto
