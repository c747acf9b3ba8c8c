#pragma once
// The rules of a payable's payment modality row without a screen: the checks run before a row is
// stored (by paying bank: PIX keys and QR codes, bank slips, transfers between banks, the favoured
// party's tax id) and the values they put into the row. A refusal is a value, with the system's
// message and its dialog type; the dataset's event shows it and aborts the post.

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace payables {

// A row read and written by column name: the modality dataset's row, or a table of values.
struct LinhaModalidade {
    std::function<QVariant(const QString&)> le;
    std::function<void(const QString&, const QVariant&)> grava;

    QString texto(const char* coluna) const;
    // The column read as a whole number; an empty or non-numeric text reads 0.
    int numero(const char* coluna) const;
    core::Decimal decimal(const char* coluna) const;
    bool preenchido(const char* coluna) const { return !texto(coluna).isEmpty(); }
    void define(const char* coluna, const QVariant& valor) const;
};

// What the rules read of the payable and of its other modality rows.
struct TituloDaModalidade {
    core::Decimal valorLiquido;
    core::Decimal valor;
    core::Decimal valorAberto;
    core::Decimal valorAtualizado;
    // Q_Total_Modalidade: the rows less the rejected ones, and the rows paid.
    core::Decimal valorTotal;
    core::Decimal valorModalidadeBaixada;
    // The row's stored VALOR when it is being changed; none for a new row.
    std::optional<core::Decimal> valorArmazenado;
    // The paying bank's payment-file layout ("CNAB 240").
    QString leiautePagFor;
    // CONFIG_XELPA.validar_cnpj_cpf is 1.
    bool validarCnpjCpf = false;
};

struct RecusaModalidade {
    enum class Tipo { Aviso, Erro };
    enum class Foco { Nenhum, Valor, DescricaoBradesco };
    QString mensagem;
    Tipo tipo = Tipo::Aviso;
    Foco foco = Foco::Nenhum;
};

using ResultadoModalidade = std::optional<RecusaModalidade>;

// `valor` rounded to `casas` decimals, halves to even.
core::Decimal ArredondaDecimais(int casas, const core::Decimal& valor);

// The favoured party's CNPJ ("J") or CPF (any other type) has valid check digits; nothing is
// checked without `validar` or when name and tax id are both blank.
ResultadoModalidade ValidaDocumentoFavorecido(const LinhaModalidade& linha, bool validar);

// The PIX key rules of a PIX transfer ("45") and the QR-code rules ("47") of paying bank 237 or 341;
// they write TIPO_CONTA "1"/"2" as "01"/"02".
ResultadoModalidade ValidaPixModalidade(const LinhaModalidade& linha, int banco);

// The whole chain run before a row is stored, in order; the values it sets (account digits of
// bank 237, the slip's bank, a cleared bar code or tax reference) are written into the row.
ResultadoModalidade ValidaModalidade(const LinhaModalidade& linha, const TituloDaModalidade& titulo);

} // namespace payables
