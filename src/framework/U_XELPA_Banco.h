#pragma once
// Database helper core: single-value lookups, configuration switches, sequences, session facts,
// key lists, server messages and audit rows. Every routine runs on the shared database "Data_Base".
//
// Table, field, key-field and filter texts are SQL fragments written by the calling code. The
// names are checked (db::CheckSqlName): a table list, a select list and a qualified key field,
// nothing else. The filter is a condition of the code; a value in it is a ":NAME" parameter given
// to the overloads that take the filter's values. Keys, companies and texts are always bound.

#include "platform/db/Param.h"
#include "platform/db/Query.h"

#include <QImage>
#include <functional>
#include <memory>

namespace xelpa {

// Set when a master browse form is created; audit rows are written only afterwards.
extern bool AuditoriaHabilitada;

// The parameter type that binds a value of a field of type `t`; `desconhecido` for a field of
// unknown type.
db::ParamType TipoParametroDoCampo(db::FieldType t, db::ParamType desconhecido);

// One field of the first row whose keyField equals keyValue (bound as text), or Null.
QVariant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                    const QString& filter, const QVariant& keyValue);
// The same with ":NAME" parameters in the filter, bound from filterValues (name -> value, typed by
// the value). A name the filter does not hold raises; ":1" is the key's.
QVariant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                    const QString& filter, const QVariantMap& filterValues, const QVariant& keyValue);
// The columns of the first matching row as parameters named and typed as the columns, each holding
// the column's text ("" for Null); null when no row matches. The key is bound with its own type.
std::unique_ptr<db::Params> BuscaRegistro(const QString& table, const QString& fields,
                                          const QString& keyField, const QString& filter,
                                          const QVariant& keyValue);
std::unique_ptr<db::Params> BuscaRegistro(const QString& table, const QString& fields,
                                          const QString& keyField, const QString& filter,
                                          const QVariantMap& filterValues, const QVariant& keyValue);
// A column (a plain name) of the one-row configuration table, or Null (no row or a null column).
QVariant BuscaConfig(const QString& column);
// Next value of a sequence named as the system names it ("XELPA.SQ_NOTIFICACAO"): a record's key,
// whole to its last digit.
core::Chave ProximaSequencia(const QString& sequenceName);

// --- Queries: one family for the whole module.
// A statement the code runs once reads its whole result at once (its few rows); a list that a
// screen shows is a form's query (CriaConsulta), read 500 rows at a time as the grid needs them.
// Values are bound by name (case ignored), typed by the value; an invalid QVariant is Null.

// A query of its own on Data_Base, not opened; the caller owns it.
std::unique_ptr<db::Query> NovaConsulta(const QString& sql);
// Binds `valores` to the parameters of `q`: a value whose name is not a parameter of the statement
// raises, and so does a parameter left without a value, so that a misspelt name never binds Null.
void DefineParametros(db::Query& q, const QVariantMap& valores);
// Binds from values shared by several statements (a screen's context): every parameter of the
// statement takes its value from `contexto`, and one that `contexto` lacks raises; values the
// statement does not use are left aside.
void DefineParametrosDoContexto(db::Query& q, const QVariantMap& contexto);
// NovaConsulta, DefineParametros and Open.
std::unique_ptr<db::Query> AbreConsulta(const QString& sql, const QVariantMap& valores = {});
// NovaConsulta, DefineParametrosDoContexto and Open.
std::unique_ptr<db::Query> AbreConsultaDoContexto(const QString& sql, const QVariantMap& contexto);
// Runs a statement that returns no rows, its values bound as DefineParametros does; the number of
// rows it touched.
qint64 ExecutaSql(const QString& sql, const QVariantMap& valores = {});
// AbreConsulta and ExecutaSql by the statement kept prepared on the session (Query::Prepare): for
// a statement an action runs at each use (a save's own reads and writes), parsed once per session
// and planned once the server settles on its plan.
std::unique_ptr<db::Query> AbreConsultaPreparada(const QString& sql, const QVariantMap& valores = {});
qint64 ExecutaSqlPreparada(const QString& sql, const QVariantMap& valores = {});
// A form's read-only query named `nome` (its system name), owned by `dono`, not opened; with `fonte`,
// a data source of that name shows it.
db::Query* ConsultaDaTela(QObject* dono, const char* nome, const char* fonte, const QString& sql);
// A form's query named `nome` (its system name), owned by `dono`, with cached updates written by an
// update object of the given statements (an empty statement is never written).
db::Query* CriaConsulta(QObject* dono, const QString& nome, const QString& sql, const QString& insere = {},
                        const QString& altera = {}, const QString& exclui = {});

QDateTime DataHoraServidor();
QString UsuarioAtual();
int CodigoUsuarioAtual();
QVariant EmpresaAtual();
// The session's company as a key.
core::Chave ChaveEmpresaAtual();
// The chosen company (a list's, a combo's) when there is one, else the session's.
core::Chave EmpresaOuAtual(core::Chave escolhida);
QString NomeEmpresa(core::Chave empresa);
QImage LogotipoEmpresa();
QString RamoAtividadeEmpresa(core::Chave empresa);
QString NomeInstalacao();
int EntidadeAtiva(core::Chave idEntidade);

bool VerificaPermissao(const QString& action, const QString& formName);
// Refuses (warning, then the silent abort) a user whose employee row forbids CT-e manifests.
void VerificaPermissaoCTe();
int VerificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuario, core::Chave empresa,
                                core::Chave fornecedor, const QDateTime& dataVencimento);
bool RecursoIntegracaoHabilitado(const QString& apiName, const QString& resourceName);

// The user's text for a server message; the message itself when the translation is blank.
QString MensagemServidor(const QString& text);
// Writes an audit row (and commits the session) when the audit switch reads 0, the user is not
// the schema owner and a master browse form exists.
void GravaLogAuditoria(const QString& log, const QString& action, const QString& form);

void LimpaClausulaIn(int key);
// Inserts one value of a key list: numbers into NUMERO, dates into DATA, texts into CARACTER;
// any other type raises "Tipo de dado inválido!".
void InsereClausulaIn(int key, const QVariant& value);
// Inserts one record key into NUMERO, bound as a whole number.
void InsereClausulaIn(int key, core::Chave value);

// The session lines "NAME=VALUE" left by the host in xelpa.xelpa_session, consumed (deleted).
QStringList CarregaParametrosSessao();

} // namespace xelpa
