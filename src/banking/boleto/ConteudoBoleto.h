#pragma once
// The content of one bank slip: the kit's slip filled from a receivable title row (the slip
// query's columns) by the bank's rules, the observation template's tags, and the eight
// instruction lines that are stored with the slip. Pure: the database reads are the caller's
// (EmissaoBoleto.h), which hands their rows in.

#include "banking/boleto/KitBoleto.h"

#include <QVariantHash>
#include <array>
#include <optional>

namespace boleto {

// One row of a query by column name, case-insensitive.
class Valores {
public:
    Valores() = default;
    explicit Valores(const QVariantHash& colunas);
    void Define(const QString& coluna, const QVariant& valor);
    QVariant Valor(const QString& coluna) const;
    bool Nulo(const QString& coluna) const;
    // Text of the value, '' for Null.
    QString Texto(const QString& coluna) const;
    // The value as a whole number, 0 for Null or a text that is no number.
    qint64 Inteiro(const QString& coluna) const;
    // The exact value, 0 for Null.
    core::Decimal Decimal(const QString& coluna) const;
    // The exact value; nothing for Null or a text that is no number.
    std::optional<core::Decimal> DecimalOuNada(const QString& coluna) const;
    QDate Data(const QString& coluna) const;

private:
    QVariantHash m_colunas; // upper-case names
};

// What the slip is filled from.
struct DadosBoleto {
    Valores titulo;  // the row of the slip query
    Valores agencia; // Q_AgenciaBoleto
    Valores cedente; // Q_DadosCedente: the company issuing the slips
    // Q_Observacao_Banco
    QVariant observacaoBoleto;
    int gerarObsPadraoVariaveis = 0;
    int descontoAbatimentoBoleto = 0;             // Q_Parametros
    std::optional<int> imprimeComprovanteEntrega; // Q_ParametrosFinanceiro; nothing when no row
    QString metodoFaturamento;                    // calculo_faturamento
    QString calculoMora;                          // calculo_mora
    QString nossoNumero;
    // The tags' values read for the title: invoice and order ('' when none), client and agent.
    QString numeroNota, numeroPedido;
    QVariant codigoCliente, codigoAgente;
    QDateTime agora;
    // The slip printed straight to the printer (nothing stored): the assignor code always of nine
    // digits with its agreement, no beneficiary name, and the fixed instructions of that print.
    bool impressaoDireta = false;
};

// The filled slip and what the filling left for the output and the homologation record.
struct BoletoPreenchido {
    TgbTitulo titulo;
    int ObservacaoValorAbatimento = 0;
    int ObservacaoDiasProtesto = 0;
    bool observacaoUsada = false;
    QString observacao; // the observation after the tags were replaced
    QString V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto;
};

// The tag helpers of the observation template: each replaces every occurrence of its tags.
QString SubstituiNumeroNota(const QString& texto, const QString& numeroNota);
QString SubstituiNumeroPedido(const QString& texto, const QString& numeroPedido);
QString SubstituiCodigoClienteAgente(const QString& texto, const QVariant& codigoCliente,
                                     const QVariant& codigoAgente);
// "<valor abatimento>"; `substituiu` is set when the tag was there.
QString SubstituiValorAbatimento(const QString& texto, int gerarPadrao, const QVariant& descontoAbatimento,
                                 qint64 opcaoValor, int& substituiu);
// A fine's value tag ("<valor_multa>" or "<valor multa>").
QString SubstituiValorMultaTitulo(const QString& texto, const QString& tag, const QVariant& valorMulta);
// "<dias protesto>"; `substituiu` is set when the tag was there.
QString SubstituiDiasProtesto(const QString& texto, int gerarPadrao, const QVariant& diasProtesto,
                              int& substituiu);
QString SubstituiMulta(const QString& texto, const QVariant& multa);
QString SubstituiMoraDiaria(const QString& texto, const QVariant& moraDiaria,
                            const QVariant& percentualMoraDiaria);
QString SubstituiDesconto(const QString& texto, const QVariant& valorDesconto,
                          const QVariant& percentualDesconto);
QString SubstituiDataDesconto(const QString& texto, const QVariant& dataDesconto);
QString SubstituiDataProtesto(const QString& texto, const QVariant& dataProtesto);

// The guarantor's tax id: its digits as a number of at least 14 digits ("#00000000000000"),
// "000000000000000" when it holds no digit.
QString FormataCnpjAvalista(const QString& texto);

// The observation template with its tags replaced; `opcaoValor` is the "<valor abatimento>" option,
// the two flags are set when their tags were there.
QString ObservacaoComTags(const DadosBoleto& dados, qint64 opcaoValor, int& valorAbatimento,
                          int& diasProtesto);

// Fills the slip by the bank's rules.
BoletoPreenchido PreencheBoleto(const DadosBoleto& dados);

// The eight instruction lines stored with the slip: cut from the observation at its full stops
// when it is not blank (a line per sentence, up to and including its ".", trimmed, 70 characters;
// text without a "." gives no line), else the first eight entries of the instructions.
std::array<QString, 8> LinhasInstrucao(const QString& observacao, const QStringList& instrucoes);

} // namespace boleto
