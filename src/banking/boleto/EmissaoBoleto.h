#pragma once
// One receivable title's bank slip issued and stored: its our number drawn by the database, the
// rows the slip is filled from read with bound values, the slip rendered to PDF and stored with
// its typed line. Headless: the issue run calls it title by title.

#include "banking/boleto/ConteudoBoleto.h"

#include <array>
#include <functional>

namespace db {
class DataSet;
}

namespace boleto {

// The current row of a dataset (the slip query) by column name.
Valores LinhaAtual(const db::DataSet& ds);

// Our number of the title: xelpa_fin_pkg_titulo_receber.geranossonumero in a unit of work of its
// own (committed, or a savepoint of the unit around it), then NUMERO_TITULO_BANCO read back ('' when
// Null). A failure of the routine rolls back and is raised with the database's message.
QString GerarNossoNumero(qint64 sequencialTitulo);

// The title has a stored slip.
bool ExisteBoletoGerado(qint64 sequencialTitulo);

// Stores one slip in one unit of work: the row of XELPA_FIN.TITULO_RECEBER_BOLETO (the file's name
// without folder and its bytes, the session's user and the server's time, origin, value, the eight
// lines, the message as printed and the justification) and the title's LINHA_DIGITAVEL_BOLETO.
// The local of payment is not a column of the slip row and is not stored. True when stored; a
// file that cannot be read or a refused write raises and stores nothing.
bool GravarBoleto(const QString& arquivo, const QString& origem, qint64 sequencialTitulo,
                  const core::Decimal& valor, const QString& justificativa, const QString& linhaDigitavel,
                  const std::array<QString, 8>& linhas, const QString& localPagamento,
                  const QStringList& mensagem);

// What serves every slip of a run: the invoicing and interest methods of the configuration, the
// assignor company (Q_DadosCedente; under METODO_E local company 1 issues as 3 and 2 as 4) and the
// sales and financial parameters of the titles' company.
struct ContextoEmissao {
    QString metodoFaturamento, calculoMora;
    Valores cedente;
    int descontoAbatimentoBoleto = 0;
    std::optional<int> imprimeComprovanteEntrega;
};
ContextoEmissao LeContextoEmissao(qint64 codigoEmpresa, qint64 empresaLocal);

// The rows the slip of a title row is filled from (agency, observation, tag values).
DadosBoleto LeDadosBoleto(const Valores& titulo, const ContextoEmissao& contexto, const QString& nossoNumero);

struct BoletoEmitido {
    QString arquivo;
    QString linhaDigitavel;
    std::array<QString, 8> linhas;
    QStringList mensagem;
    BoletoPreenchido preenchido;
};

// The slip of one title row: our number, content, PDF, storage. The our number is committed on its
// own (a later failure keeps it, as the database decided it); the slip row and the typed line are
// one unit of work. `aposNossoNumero`, when given, runs once the number is drawn (the run's range
// check).
BoletoEmitido EmiteBoleto(const Valores& titulo, const ContextoEmissao& contexto, const QString& origem,
                          const QString& justificativa, const std::function<void()>& aposNossoNumero = {});

} // namespace boleto
