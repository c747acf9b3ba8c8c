#pragma once
// The slip kit: one bank slip ("boleto") with the properties the slip content fills, its 44-digit
// bar code and typed line by the FEBRABAN rules of its bank, and its rendering as one PDF page.
//
// What it covers: the assignor, account, payer, guarantor, dates, values, wallet, species and
// instruction lines of one slip; the free field of the banks 001, 033, 104, 237, 341, 399 (CSB and CNR), 422
// and 756 (a slip of any other bank, 707, 224, 453, 246, 643, 604 and 021 among them, and a Caixa
// code of 7 positions, is refused with a message naming the bank); the layouts of "104", of
// "021", of unregistered collection of "399" and the standard one (they differ in the heading of
// the assignor's code and in the local of payment); the PDF in the temporary folder. What it
// does not: print or preview by itself (GerarPDF's operations "I" and "V" hand the file to the
// desktop), choose a printer, or register the slip with the bank.

#include "platform/core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace boleto {

enum class TAceite { adSim, adNao };
enum class TComprovante { aSim, aNao };
enum class TEspecieDocumento { edRecibo, edDuplicataMercantil, edDuplicataMercantialIndicacao, edFatura };
enum class TTipoInscricao { tiPessoaFisica, tiPessoaJuridica };

struct TEndereco {
    QString Rua, Complemento, CEP, Bairro, Cidade, Estado;
};

struct TBanco {
    QString Codigo; // the FEBRABAN number, "237"
};

struct TContaBancaria {
    TBanco Banco;
    QString CodigoAgencia, DigitoAgencia, NumeroConta, DigitoConta, TipoConta;
    QString BancoCorrespondente, UsoBanco, CIP, BoletoResponsabilidade = QStringLiteral("B");
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    QString CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente, NumeroContaCorrespondente,
        DigitoContaCorrespondente, PostoAgencia;
    QString TipoContrato, NumeroContrato, DigitoContrato;
};

struct TCedente {
    QString Nome, RazaoSocial, NumeroCPFCGC, EnderecoCedente;
    TEndereco Endereco;
    QString IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente, CodigoConvenio;
    bool Cedente7posicoes = false;
    QString LinhaDigitavelRecibPagador;
    TContaBancaria ContaBancaria;
};

struct TSacado {
    QString Nome;
    TTipoInscricao TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    QString NumeroCPFCGC;
    TEndereco Endereco;
};

struct TSacadoAvalista {
    QString Nome, NumeroCPFCGC;
};

// The bar code of the filled slip.
struct TCodigoBarra {
    QString Codigo;         // 44 digits
    QString LinhaDigitavel; // 54 characters, in its printed groups
};

// One slip. Values not set keep the kit's defaults (the design-time values of the slip).
class TgbTitulo {
public:
    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    TCedente Cedente;
    TSacado Sacado;
    TSacadoAvalista SacadoAvalista;
    QDate DataVencimento, DataDocumento, DataDesconto, DataAbatimento;
    QDateTime DataProcessamento;
    QString DataJuliana, Parcela, NumeroDocumento, NossoNumero, Carteira;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    TAceite AceiteDocumento = TAceite::adNao;
    TComprovante ImprimeComprovanteEntrega = TComprovante::aNao;
    TEspecieDocumento EspecieDocumento = TEspecieDocumento::edRecibo;
    core::Decimal ValorDocumento, ValorAbatimento, ValorDesconto, ValorMoraJuros, ValorDescontoAbatimento;
    int GeraObsevacaoPadraoVariaveis = 0;
    QStringList Instrucoes;

    // The bar code and typed line of the slip as filled; raises codbar::CodigoRecusado when the
    // bank has no free field in the kit or a value does not fit in the code.
    TCodigoBarra CodigoBarra() const;

    // Renders the slip to a PDF in the temporary folder, "Tit" + our number + document number +
    // the digits of the current date and time + ".pdf", returned in `arquivo`; `mensagem` gets the
    // instruction lines as the layout prints them. Operation "X" only writes the file; "V" then
    // opens it and "I" prints it through the desktop. A failure raises (core::Exception).
    void GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QString& arquivo,
                  QStringList& MensagemInstrucao) const;
};

// The 25-digit free field of the slip's bank (the bank code as the slip prints it); raises
// codbar::CodigoRecusado for a bank without one in the kit.
QString CampoLivre(const TgbTitulo& titulo);

// The layout a bank code is printed with.
enum class LeiauteBoleto { Padrao, Caixa104, Banrisul021, HsbcSemRegistro399 };
LeiauteBoleto LeiautePorBanco(const QString& codigoBanco, int cobrancaRegistrada);

} // namespace boleto
