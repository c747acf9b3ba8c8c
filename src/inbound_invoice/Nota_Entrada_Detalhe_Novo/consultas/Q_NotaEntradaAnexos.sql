{{anexos_nota_entrada}}
