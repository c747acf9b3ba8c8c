#pragma once
// The coupon statements of the point-of-sale connection: the coupon settings, the log columns, the
// situation writers (each one unit of work committed on the connection), the stored reply and the
// lookups. Every value is bound.

#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/manager/LigaSql.h"

namespace db {
class Connection;
class Query;
} // namespace db

namespace edocs::cupom {

// One statement committed on its own on the connection, its values bound by name.
void ExecutaCupom(db::Connection& c, const char* texto, sql::Valores valores);

// The text of a failure, whatever raised it.
QString TextoDoErro(const std::exception& e);

// Opens q on the coupon settings of the company and point of sale (0: any point of sale of the
// company; the point of sale's own parameter row before the company's general one).
void AbreParametrosCupom(db::Query& q, int empresa, core::Chave sequencialPdv);
ParametrosCupom LeParametrosCupom(const db::Query& q);

QString LogVendaDoCupom(db::Connection& c, core::Chave idCupom);
void GravaLogVenda(db::Connection& c, core::Chave idCupom, const QString& log);
void GravaLogEnvio(db::Connection& c, core::Chave idCupom, const QString& log);

// 'A' with the protocol, the authorisation date (now when the status has none) and the key.
void GravaAutorizada(db::Connection& c, const TRetornoManager& status);
// The situation letter; a failure raises `erro` followed by the database's text.
void GravaSituacao(db::Connection& c, core::Chave idCupom, QChar situacao, const QString& erro);
void NaoResolverContingencia(db::Connection& c, core::Chave idCupom);
void GravaRetornoSefaz(db::Connection& c, core::Chave idCupom, const QString& xml, const QString& retorno);

QString DescricaoSituacao(db::Connection& c, const QString& situacao);
QVariant EmpresaDoCupom(db::Connection& c, core::Chave idCupom);

} // namespace edocs::cupom
