-- Demo parties: suppliers, a carrier, a rural producer and the demo user's own entity.
INSERT INTO xelpa_ven.entidade
  (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, rg_inscricao, tipo_entidade, simples_nacional,
   regime_especial, ativa, endereco, numero, bairro, cep, cidade, uf, fone, e_mail, codigo_pais)
VALUES
  (101, 101, 'Agropecuária Boa Vista Ltda', 'Boa Vista', '44.555.666/0001-81', '9034567812', 'J', 0, 0, 1,
   'Estrada Boa Vista', 's/n', 'Zona Rural', '85960-000', 'Marechal Cândido Rondon', 'PR', '(45) 3254-1000',
   'contato@boavista.example', 1058),
  (102, 102, 'Embalagens Paraná S.A.', 'Embalapar', '77.888.999/0001-81', '9045678123', 'J', 0, 0, 1,
   'Rua das Indústrias', '250', 'Centro', '80010-000', 'Curitiba', 'PR', '(41) 3300-4000',
   'vendas@embalapar.example', 1058),
  (103, 103, 'Transportadora Rota Sul Ltda', 'Rota Sul', '12.345.001/0001-57', '9056781234', 'J', 1, 0, 1,
   'Avenida Brasil', '3200', 'Centro', '85801-000', 'Cascavel', 'PR', '(45) 3225-5000',
   'operacao@rotasul.example', 1058),
  (104, 104, 'João Carlos Pereira', 'Sítio Pereira', '123.456.789-09', '1234567', 'F', 0, 0, 1,
   'Linha São Pedro', 's/n', 'Zona Rural', '85900-970', 'Toledo', 'PR', '(45) 99900-1000',
   'joao.pereira@example.com', 1058),
  (105, 105, 'Insumos Antigos Ltda', 'Insumos Antigos', '98.765.002/0001-76', '9067812345', 'J', 0, 0, 0,
   'Rua Velha', '10', 'Centro', '85900-000', 'Toledo', 'PR', '(45) 3252-0000', NULL, 1058),
  (201, 201, 'Usuário Demonstração', NULL, '987.654.321-00', '7654321', 'F', 0, 0, 1,
   'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000',
   'demo@frigodemo.example', 1058),
  (202, 202, 'Administrador do Sistema', NULL, '111.444.777-35', '1114447', 'F', 0, 0, 1,
   'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000',
   'admin@frigodemo.example', 1058);
